#pragma once
// Everything the delivery-note entry window shows and does, without a widget:
// the header boxes, the totals, the status panel and the line grid as data,
// and the window's routines under their own names. Line edits go into the
// edit buffer T_开单_明细_temp under (line key, note number), a TEMP table of
// this program's connection that no other program sees, and reach the stored
// note only by a save. The window shows this model and calls it; tests call
// it directly.
#include "delivery/linegrid.h"
#include "delivery/noterecord.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
namespace platform {
class DbError;
namespace report { class Report; }
} // namespace platform

namespace delivery {

class SongHuoDanModel {
public:
    SongHuoDanModel();
    ~SongHuoDanModel();

    // --- what the window shows ---
    // The header boxes Text1 by what they hold. The spare fields 1-4 and
    // 5-7 stand on either side of the customer code, which is not stored.
    enum Box : int {
        DanHao = 0, KeHuMingCheng, KeHuDiZhi, LianXiRen, LianXiDianHua, HeTongHaoMa, DanJuBeiZhu,
        ZhiDanShiJian, ZhiDanRen, KeHuBianHao, QianHuiRen, QianHuiShiJian, ShouKuanRen, ShouKuanShiJian,
        ZuoFeiRen, ZuoFeiShiJian, YuBei1, YuBei2, YuBei3, YuBei4, KeHuBianMa, YuBei5, YuBei6, YuBei7, kBoxes
    };
    // The header lists Combo1.
    enum List : int { SongHuoCheHao = 0, YeWuYuan, FuKuanFangShi, SongHuoFangShi, kLists };
    // The totals Label.
    enum Total : int { ShuLiangHeJi = 0, JinEHeJi, JinEDaXie, kTotals };
    std::array<QString, kBoxes> Text1;
    bool numberEditable = true; // the number box accepts typing
    // The texts shown and the items offered.
    std::array<QString, kLists> Combo1;
    std::array<QStringList, kLists> Combo1Items;
    QString Text4; // 送货日期
    std::array<QString, kTotals> Label;
    // Captions and visibility of the spare header fields, by box index.
    std::array<QString, 24> Label8Caption;
    std::array<bool, 24> Label8Visible{};

    // The status stamp, the state commands 签回, 反签, 作废, 弃废, 收款, 反收款
    // (buttons 22 to 27) and the who/when frames.
    struct Command {
        bool visible = false;
        bool enabled = true;
    };
    struct StatusPanel {
        bool stampVisible = false;
        QString stampCaption;
        int stampColour = 255;
        std::array<Command, 6> commands;
        bool frmeqh = false, frmesk = false, frmezf = false;
        const Command &command(int button) const { return commands.at(size_t(button - 22)); }
    } status;

    LineGrid MS1;
    QString strGeShi;  // print format chosen for this note
    QString XSDanJia;  // price flag of that choice
    // Keys of the line last left and of the current line (cell entry).
    qint64 lastKey = 0, currentKey = 0;
    // The control the last check put the cursor on: "Text1_1" (turned green)
    // or "MS1" (its current cell).
    QString focus;
    // Hides the cell editor and the drop-down lists; the window sets it.
    std::function<void()> hide_BianJi;

    // --- the edit buffer ---
    void czDB_Temp();
    bool exist_temp(qint64 key, const QString &number);
    int insertMX();
    int updateMX();
    bool del_line(const QString &key, const QString &number);
    void newXuHao();
    bool check_temp_db(const QString &number);
    void noSave(const QString &number);
    void clear_Temp();
    bool is_RowFull() const;
    bool is_RowEmpty() const;

    // --- saving ---
    void DanJu_BaoCun();
    bool check_DanJu();
    bool check_Row(const QString &key);
    // Stores the note in one BEGIN IMMEDIATE transaction: its lines from the
    // edit buffer, the header with totals counted from the stored lines, and
    // the customers and products remembered. A new note takes its number
    // there: one taken meanwhile that this model proposed becomes the next
    // free number (the box shows it, one box says so); one the clerk typed,
    // or the empty number, is refused and the box shows the next free
    // number. A loaded note that another program deleted meanwhile is not
    // written again: the clerk may save what the window shows as a new note.
    bool saveDanJu(const QString &number);
    // Rewrites the header of the note in the number box, its totals those of
    // its stored lines; 0, or 1 after its error box.
    int update_Main();
    bool check_dh(const QString &number);

    // --- numbering and the new note ---
    QString getDanHao2();
    void new_DanJu();
    // The new-note step as every command runs it: new_DanJu, init_Grid,
    // load_Combo; what it shows is the fresh note the close path compares with.
    void startNewNote();
    void set_KeXiuGai();
    // The number box changed (typed, or proposed again): the note's unsaved
    // lines move to the new number with it.
    void setDanHao(const QString &number);

    // --- loading and stepping ---
    void load_data(const QString &number);
    bool load_main_xx(const QString &number);
    bool load_mx_xx(const QString &number);
    void getqyd(const QString &number);
    void gethyd(const QString &number);

    // --- grid, header lists, amounts ---
    void init_Grid();
    void get_ZiDuan(const QString &field, int col);
    bool get_ZiDuan2(const QString &table, const QString &field, int index);
    void load_Combo();
    void set_HangHao();
    void jsJinE();
    void TongJiJinE();

    // --- remembering customers and products ---
    // Run inside the caller's transaction (their own when none is open);
    // their error boxes wait until it ends.
    void save_KH(const QString &name);
    void save_CP();

    // --- the window's handlers that need no widget ---
    void Form_Load();
    // The clerk changed the note since it was shown: lines in the edit
    // buffer, or a header box, list or line cell that differs from the note
    // as loaded (or from the fresh note).
    bool noteEdited();
    // Closing: with the note edited "数据有变动，是否保存数据？" — Yes saves
    // through the usual checks, No drops the edits; False keeps the window
    // open (Cancel, a refused or failed save).
    bool Form_QueryUnload();
    // 16 保存, 20 < 前一单, 21 后一单 >, 22-27 the state commands. A state
    // command changes the note only from the states it is offered in; a note
    // another program moved meanwhile is shown again with a box saying so.
    void Command1_Click(int index);
    // 0 + 添加行, 1 - 删除行 (asks first).
    void Command2_Click(int index);
    // The user enters a grid cell; a 数量, 单价 or 金额 cell holding a text
    // that is no number is not left (refuseCell).
    void MS1_EnterCell(int row, int col);
    // The current cell holds a 数量, 单价 or 金额 that is no number: says so
    // as the save does ("第1行,单价必须为数字") and gives True.
    bool refuseCell();
    // The cell editor's text changed: the current cell takes it.
    void Text3_Change(const QString &text);
    // A box's text changed. For the customer code a "[CN]" rule proposes
    // again. The customer number and code that a pick (or a load) put in
    // stay only while the name is that customer's: a name typed over it
    // takes both out (as a customer without a code), the name typed back
    // puts them back.
    void Text1_Change(int index);
    // 查找 with the number the user typed (trimmed); buffered lines of the
    // shown note are asked about first, as for 前一单.
    void find_DanJu(const QString &answer);
    // Before another note is shown: with the note edited "是否保存数据？" —
    // Yes saves, No drops the edits; false (Cancel, a failed save) stays.
    bool leaveNote();
    // Before printing: saves or rewrites what has to be; False prints nothing.
    bool check_DaYin();
    // A print job of this note ended: a note "未打印" becomes "已打印".
    void Report_PrintEnd();
    // 0 打印预览, 1 直接打印: check_DaYin, the format choice over owner, then
    // the note's report previewed or printed after the print dialog. Only a
    // finished print job (also from the preview's print button) runs
    // Report_PrintEnd.
    void PushButton_Click(int index, QWidget *owner = nullptr);
    // The report of the last print or preview.
    std::unique_ptr<platform::report::Report> Report;

    // The stored note this model shows, "" for a new note.
    QString loadedNumber() const { return m_loaded; }
    // That note with the key of its header row, which no later note takes
    // over: every write and print of the loaded note names both.
    NoteRef loadedNote() const { return {m_key, m_loaded}; }

private:
    QString number() const;
    // Why the save refuses the text of a 数量, 单价 or 金额 cell; "" when it
    // is a number, blank or in another column.
    QString numberRefusal(int row, int col) const;
    void showStatus(const QString &state);
    QVariantList headerValues() const;
    // True when the boxes hold another header than the stored note of that
    // number (or one that cannot be stored); false when there is no such note.
    bool headerChanged(const QString &number) const;
    // A rewrite names the loaded note by its key as well.
    void writeHeader(bool insert, const QString &number, const QVariantList &values);
    void applyBuffer(const QString &number);
    void writeBufferRow(bool insert);
    // The buffered lines of one number go to another, inside the caller's
    // transaction.
    void moveBuffer(const QString &from, const QString &to);
    bool saveNew(const QString &number);
    bool saveLoaded(const QString &number);
    // Lines, header and remembering of the note, inside the open transaction;
    // failed names the routine whose error box a failure shows.
    void writeNote(bool insert, const QString &number, QString &failed);
    // Puts the totals of the lines stored under number into the header values.
    void countStoredLines(const QString &number, QVariantList &values);
    // The totals panel shows the totals last counted from stored lines.
    void showStoredTotals();
    // The clerk's number is taken (or empty): the box says so and the number
    // box shows the next free number.
    void refuseTaken(const QString &number);
    // The loaded note was deleted meanwhile: asks, and saves the window's
    // note as a new one on Yes.
    bool offerAsNew(const QString &number);
    void showAfterSave();
    void reportFailedSave(const QString &routine, const platform::DbError &e);

    // What the clerk can change of the header, and of the lines (without
    // their keys, which merely entering a row writes), as shown now.
    QStringList headerState() const;
    QStringList lineState() const;
    void markHeaderShown() { m_shownHeader = headerState(); }
    void markShown();
    // The number again from the rule, when it holds "[CN]" and the note is new.
    void proposeAgain();
    // 记忆客户: the customer of the note's name joins the customers when new,
    // and a note naming no customer number takes that customer's number.
    // Inside the caller's transaction; the number it gave, "" when none.
    QString rememberCustomer(QVariantList &values);

    QStringList m_shownHeader, m_shownLines; // the note as loaded or started
    // The customer a pick or a load put into the header.
    struct Picked {
        QString name, key, code;
    } m_picked;
    QString m_loaded;
    qint64 m_key = 0;              // 序号 of the loaded note's header row
    QString m_proposed;            // the number this model last proposed
    // The last save was refused or declined in a box that said why, so no
    // "操作失败" follows it.
    bool m_saidWhy = false;
    // Error boxes (routine, description) held back until the transaction ended.
    std::vector<std::pair<QString, QString>> m_afterSave;
    struct Totals {
        double quantity = 0, amount = 0;
    } m_stored;                    // totals of the lines the save stored
};

} // namespace delivery
