#pragma once
// The waybill window: one waybill typed into boxes laid over the scanned
// picture of a courier's form. Every box carries its waybill column name as
// its tag; other windows find boxes only by tag (get_kj_by_tag).
//
// Lifetime: the caller creates it with new and calls one of jk1/jk2/jk3; the
// window deletes itself once it has been closed.
#include "core/loadedrow.h"
#include "core/waybillfields.h"

#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <QWidget>
#include <memory>

class QAction;
class QCheckBox;
class QEventLoop;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class MuBanMenu;
class TiaoZheng;

namespace platform { class RecordSet; }
namespace waybill { struct Waybill; }
namespace platform::report { class Report; }

class KuaiDiDan : public QWidget, public core::WaybillFields {
    Q_OBJECT
public:
    explicit KuaiDiDan(QWidget *parent = nullptr);
    ~KuaiDiDan() override;

    static constexpr int kTextCount = 47;
    static constexpr int kCheckCount = 14;
    // The window's own name, written into the layout rows and handed to the
    // address books as their opener.
    static inline const QString kName = core::WaybillFields::kWindowName;
    static inline const QString kPictureTag = QStringLiteral("快递单底片");

    // Column names of the field boxes Text1(0)..Text1(46), in index order.
    static const QStringList &fieldTags();

    // ---- controls (object names as the tests find them: Text1_0, CheckBox2_3 …)
    QVector<QLineEdit *> Text1;
    QVector<QCheckBox *> CheckBox2;
    QVector<QLabel *> Label1;
    QLineEdit *Text2;        // current template name
    QPushButton *cmd1;       // ▼ template menu
    QLabel *KaiDanXuHao;     // "开单序号": key of the waybill shown
    QLabel *Label2;          // print state
    QLabel *Image1;          // template picture, stretched to its size
    QPushButton *cmd_list[2]; // ▼ sender book, ▼ recipient book
    QVector<QPushButton *> PushButton;  // the button row 0..8
    QFrame *Frame3;                     // batch panel
    QVector<QPushButton *> PushButton1; // batch panel buttons 0..2
    QLabel *lblGongTongBianHao;         // "lbl共通编号"
    QMenu *JieMianSheZhi;               // menu "界面设置"
    QAction *TiaoZhengJieMian;          // "调整界面"
    QAction *MoRenZhiSheZhi;            // "默认值设置"
    QAction *HuiFuXiTongJieMian;        // "恢复系统界面"

    // ---- lookup by tag
    // The field box or tick box whose tag is exactly strTag (hidden ones too),
    // or nullptr.
    QWidget *get_kj_by_tag(const QString &strTag);
    // What the address books and the address recognition do with a box found
    // by tag: write its text only while it is shown. False when nothing was written.
    bool set_text_by_tag(const QString &strTag, const QString &text);
    // Whether a box, tick box or the picture is shown in this window's layout
    // (independent of whether the window itself is on screen).
    bool isShown(const QWidget *w) const;
    // core::WaybillFields, for the address books and the address recognition.
    bool isTagShown(const QString &tag) const override;
    bool writeTag(const QString &tag, const QString &text) override { return set_text_by_tag(tag, text); }
    std::optional<QString> tagText(const QString &tag) const override;
    bool writeHiddenTag(const QString &tag, const QString &text) override;

    // ---- opening
    // Reopens history row dh with template mbmc, modal with owner aa.
    void jk1(QWidget *aa, const QString &dh, const QString &mbmc);
    // A new waybill with template mbmc, modal with owner aa.
    void jk2(QWidget *aa, const QString &mbmc);
    // From the main window: single (isPL false) or batch entry, modeless; hides aa.
    Q_INVOKABLE void jk3(QWidget *aa, const QString &mbmc, bool isPL);
    // The steps of jk1/jk2 before the window is shown.
    void prepare_jk1(const QString &dh, const QString &mbmc);
    void prepare_jk2(const QString &mbmc);

    QString templateName() const { return m_muBanMC; }
    QString callerName() const { return m_callerName; }
    bool adjustMode() const { return m_adjustMode; }

    // ---- window life
    void Form_Load();      // runs once, at the first touch after the template name is set
    void Form_Activate();  // labels and the routing-mark composition
    void init_Form();
    void clear_Form();
    void set_Tag(bool showTag);

    // ---- work row
    // The waybill the boxes hold, with what the layout shows.
    waybill::Waybill currentWaybill() const;
    // Saves the work row; the row as stored is what the next print shows and records.
    bool save_data();
    void load_data(qint64 id);
    void KaiXinDan();
    void get_JiJianRen();
    void get_JiJianRen_PL();
    void PushButton_Click(int index);
    // The address books as pickers: 0 the sender book, 1 the recipient book
    // (the ▼ beside the name boxes), opened through the window registry.
    void cmd_list_Click(int index);
    // A double click on a box: the sender book when its tag holds "寄件人",
    // then the recipient book when it holds "收件人".
    void Text1_DblClick(int index);

    // ---- previous / next (navigation over the printed-waybill history)
    void getqyd(const QString &strXH);
    void gethyd(const QString &strXH);

    // ---- screen layout
    void load_MuBan(const QString &mbmc);
    void load_DiPian();
    void load_JieMian(const QString &mbmc);
    void hide_KongJian();
    QWidget *get_KongJian(const QString &strTag);
    void set_cmd_list(const QString &strTag);
    void set_BiaoQian();
    void show_BiaoQian();
    void clear_Text();
    void clear_GouXuan();
    // Stores the layout of every element in one transaction and leaves the
    // adjustment mode; a failure is shown, keeps the stored layout and the
    // mode, and gives false.
    bool save_JieMian();
    // Tab goes through the shown boxes of the sender, the recipient, then the
    // rest, each group in reading order, then the shown tick boxes.
    void setTabOrderByPlace();
    // Writes the shown flag of one layout row as listed (key, template and
    // control); false, writing nothing, when that row no longer stands.
    bool up_XianShi(const core::LoadedRow &bianHao, const QString &xianShi);
    static const core::RowKind &layoutRowKind();

    // ---- printing (waybill/printing.cpp)
    // The report of the last print or preview; its print end reaches
    // Report_PrintEnd, also when printed from the preview window.
    platform::report::Report *Report = nullptr;
    // Writes the template's report layout (格式文件) to the template folder
    // under the template's own name. False, after saying why, when nothing
    // usable was written: no such template, an unsafe name, an empty layout
    // (the designer gets an empty file instead), a folder or file that cannot
    // be written.
    bool tiquFile(const QString &muBanMC, bool forDesigner = false);
    // Streams fieldName of the first row of sql into filePath.
    bool WriteFile(const QString &sql, const QVariantList &params, const QString &fieldName, const QString &filePath);
    // A new report object over work row XuHao, loaded from the written layout.
    void DaYin(const QString &XuHao);
    void LiJiDaYin();    // 立即打印
    void DaYinYuLan();   // 打印预览
    void XiuGaiMoBan();  // 修改模板: the designer on the template's layout
    void Report_PrintEnd();
    // The designer's query for the work row shown (XiuGaiMoBan).
    QString designerQuery() const;
    QString reportFile() const { return m_reportFile; }

    // ---- layout adjustment mode (waybill/tiaozheng.cpp)
    TiaoZheng *tiaoZheng = nullptr;
    void begin_TiaoZheng();
    // The menu item 调整界面: enters the mode when unticked, saves and leaves
    // it when ticked.
    void TiaoZhengJieMian_Click();
    // × of the element panel and 保存_布局: save and leave, boxes left empty.
    void Command1_Click();

    // ---- template menu and switching (waybill/mubanmenu.cpp)
    MuBanMenu *muBanMenu = nullptr;
    void show_mblist_2();
    void MuBanList_Click(int index);
    // Switches to the template when it has layout rows, else does nothing.
    Q_INVOKABLE void GengHuanMuBan_jk(const QString &strMuBanMC);
    // Makes the template the only default one, in one transaction.
    bool setMoRenMB(const QString &name);
    bool check_JieMian(const QString &name);

    // ---- entry defaults dialog (waybill/kaidancsset.cpp)
    void MoRenZhiSheZhi_Click();

    // ---- template picture
    void load_pic(const QString &name);
    // Shows the 图片 bytes of row `row` in Image1; an empty or unreadable
    // picture keeps the old one, without a message.
    void ShowPic(const platform::RecordSet &rsd, int row = 0);

    // ---- lengths: layout rows keep twips (waybill/waybillrecord.h converts)
    QRectF twipsOf(const QWidget *w) const;
    void placeTwips(QWidget *w, const QRectF &twips);
    // 控件名称 of an element: "Text1(13)", "CheckBox2(2)", "Image1".
    QString controlName(const QWidget *w) const;

protected:
    bool event(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // The template's layout written out and the report built on the work row;
    // false (after telling the user) when the layout cannot be extracted.
    bool prepareReport(const QString &name);
    // Fills every box and tick box from the row `id` of a waybill table (table name from code).
    void loadBoxesFrom(const QString &table, qint64 id);
    void buildControls();
    void ensureLoaded();
    void Text1_Change(int index);
    bool senderDefaultIsBlank() const;
    void runModal(QWidget *owner);
    void loadAndShow(qint64 key);

    bool m_loaded = false;
    QString m_muBanMC;       // template the window was opened with
    QString m_callerName;    // "MainForm" when opened by jk3
    QPointer<QWidget> m_caller;
    QString m_daTouBiCS;     // routing-mark composition, read at activation
    bool m_adjustMode = false;
    // After a save the key shown is the work row's, which the history does
    // not hold; navigation then starts from the newest history row.
    bool m_keyIsWorkRow = false;
    QEventLoop *m_modalLoop = nullptr; // jk1/jk2 run until the window closes
    QString m_reportFile;              // the layout file tiquFile wrote last
    // The work row as the last save stored it, and the record the report
    // of the last print or preview shows: printed and recorded as read, never
    // read again from the work row another program may have replaced.
    std::shared_ptr<platform::RecordSet> m_saved, m_printed;
    QHash<const QWidget *, QRectF> m_twips;
};
