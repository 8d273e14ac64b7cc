#pragma once
// The delivery-note list SongHuoDanList ("送货单列表") and its batch state
// window PiLiangCL ("批量处理").
//
// One row per note: 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单日期,
// 单据状态 — any query handed to loadData returns these eight columns in this
// order, since the state operations address column 2 (number) and column 8
// (state), and name the note by column 1 (the header's key) as well. Rows are coloured by state: "已签回" blue, "已收款" red, others black.
//
// Notes open in the entry window registered as "SongHuoDan2": the list creates
// it, loads a stored note into it, shows it modal and then reloads its list;
// while no such window is registered 新增 and 修改 are off.
#include "core/listwindow.h"
#include "delivery/noterecord.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QRadioButton;

namespace platform::report { class Report; }

namespace delivery {

class SongHuoDanList : public core::ListWindow {
    Q_OBJECT
public:
    explicit SongHuoDanList(QWidget *parent = nullptr);
    ~SongHuoDanList() override;
    static inline const QString kName = QStringLiteral("SongHuoDanList");
    static inline const QString kEntryWindow = QStringLiteral("SongHuoDan2");
    static inline const QString kQueryWindow = QStringLiteral("ChaXunTJ");
    static const QString kDefaultQuery;

    // The list query and its bound values; empty means the default query.
    QString strSql;
    QVariantList sqlParams;
    // Format and price flag of the last print request, and its report.
    QString strGeShi, XSDanJia;
    std::unique_ptr<platform::report::Report> Report;

    // Caption, then the list query (default when none) into the grid.
    void jiazai() override;
    // A filter: the query with ? placeholders and its values becomes the list
    // query until the window is built anew; the rows are recoloured. False
    // when the query failed (the previous rows stay).
    Q_INVOKABLE bool loadData(const QString &sql, const QVariantList &params);
    // The current note / every listed note gets the state zt with its who/when
    // pair, in one statement that leaves only the state its row shows; a
    // changed note's row shows it. A note another program changed meanwhile
    // is left alone: a box names it and the list is read again. A failing
    // note has shown its box and keeps its row. False only for an empty list.
    Q_INVOKABLE bool up_zt(const QString &zt);
    Q_INVOKABLE bool pl_up_zt(const QString &zt);
    void set_YanSe();

    void Command1_Click(int index) override;
    void Grid1_DblClick(int col, int row);
    // Deletes the current note: header, lines and unsaved line edits in one
    // transaction. 0 on success, 1 after the error box or the box saying the
    // note was deleted elsewhere (then nothing is deleted).
    int del();
    // After a real print: a "未打印" note becomes "已打印", in its row as well.
    void Report_PrintEnd();

private:
    // Opens the entry window on a stored note (or a new one) and afterwards
    // shows what it stored, on the same filter.
    void openEntry(const QString &number);
    // Reloads the list query; that note (key and number) stays current, or
    // no row is when it is not listed any more: the row number alone may be
    // another note now.
    void reloadKeeping(const NoteRef &note);
    void printCurrent(bool preview);
    enum class RowChange { Done, Moved, Gone, Failed };
    RowChange changeRow(int row, const QString &zt);
    int rowOf(const QString &number) const;
    int rowOf(const NoteRef &note) const;
    NoteRef noteAt(int row) const;
    NoteRef m_printed; // the note the last print request was for
};

class PiLiangCL : public QDialog {
    Q_OBJECT
public:
    explicit PiLiangCL(SongHuoDanList *list, QWidget *parent = nullptr);

    QComboBox *Combo1;        // the five states, the first chosen
    QRadioButton *SSOption[2]; // 0 表格中的所有数据, 1 已选择的数据 (on)
    QPushButton *PushButton[2]; // 0 确定, 1 取消

    void PushButton_Click(int index);

private:
    QPointer<SongHuoDanList> m_list;
};

} // namespace delivery
