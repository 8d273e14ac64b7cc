#pragma once
// The main window: top bar, navigation pane and the four function panels
// from which every other window of the program is opened.
//
// Other windows are opened by their registered name (core::windows, see
// app/registry.cpp). A function button or menu item whose window is not
// registered is disabled; registering the window enables it. The windows
// receive their hand-over values as follows before they are shown modal
// (platform::showModal) and deleted again:
//   KuaiDiDan   Q_INVOKABLE void jk3(QWidget *aa, const QString &mbmc, bool isPL)
//               is called instead of a modal show; the main window sets
//               WA_DeleteOnClose on it and the waybill window shows itself.
//   ZiLiao      property "LeiBie" (setProperty) and the text of its QLabel "Label2".
//   ChaXunTJ    QComboBox "Combo_0" gets the current text "本年"/"本月", the
//               width 11580/8160 twips, children "Frame2"/"Frame3" shown/hidden.
//   MiMa        QLabel "Label_4" gets the operator's name, QLineEdit "Text_3" the id.
//
// The delivery-note edition (KaiDanCS.ini [启动参数] 送货单版 = "1") shows the
// navigation button 网店订单 with its panel 送货统计, the buttons 21, 22, 25
// and 29, and the menu 送货单 (kEditionEntries); otherwise all of them stay hidden.
#include <QMainWindow>
#include <array>
#include <functional>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(QWidget *parent = nullptr);

    static constexpr int kFunctionButtons = 34;
    // The entries of the menu 送货单 (caption, also the object name, and the
    // window each opens modal). 基础资料 is a sub-menu whose nine items do
    // what the nine basic-data buttons do.
    struct EditionEntry {
        const char *caption;
        const char *window;
    };
    // The product-entry window SongHuoDan stores nothing, so no menu opens it.
    static constexpr std::array<EditionEntry, 8> kEditionEntries{{{"送货单列表", "SongHuoDanList"},
                                                                 {"基础资料", "ZiLiao"},
                                                                 {"业务员", "YeWuYuan"},
                                                                 {"会员消费", "xiaofei"},
                                                                 {"上传消费记录", "ShangChuan"},
                                                                 {"批量签回", "PiLiangHK"},
                                                                 {"批量打印", "PiLiangDaYin"},
                                                                 {"产品档案", "ChanPin"}}};
    static constexpr int kJiChuZiLiaoEntry = 1;
    // Whether this window shows the delivery-note edition (read at load).
    bool songHuoDanBan() const { return m_songHuoDanBan; }
    // The window a function button opens ("" when it opens none).
    static QString functionWindow(int index);
    // Enables each button and menu item whose window is registered.
    void refreshAvailability();
    // What closing the main window does (default, and after an empty one:
    // end the program at once with exit code 0).
    static void setEndProgram(std::function<void()> end);
    // Ends the program at once, as closing the main window does.
    static void endProgram();

    QSplitter *SSSplitter;
    std::array<QFrame *, 3> SSFrame;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QPushButton *PushButton1_0, *Command3, *Command1;
    QLineEdit *text;
    std::array<QPushButton *, 5> SSCommand1;
    std::array<QPushButton *, kFunctionButtons> SSCommand2;
    std::array<QFrame *, 3> Line2;
    std::array<QGroupBox *, 4> Frame1;
    QFrame *SSFrameHelp;
    QLabel *Image1_0, *Image1_1, *Image2_0, *Image3_0, *Image4, *Image5;
    QMenu *xtsz, *bangZhu;
    QMenu *songHuoDan;   // 送货单, shown only in the delivery-note edition
    QMenu *jiChuZiLiao;  // its sub-menu 基础资料
    std::array<QAction *, kEditionEntries.size()> songHuoDanActions{}; // 基础资料: the sub-menu's action
    std::array<QAction *, 9> jiChuZiLiaoActions{};
    QAction *actChangYongMoBanGuanLi, *actX, *actChuShiHua, *actGuanYu, *actA, *actShiPinJiaoCheng;

public slots:
    void SSCommand1_Click(int index);
    void SSCommand2_Click(int index);
    void SongHuoDan_Click(int entry);   // menu 送货单
    void ChangYongMoBanGuanLi_Click(); // menu 常用模板管理
    void ChuShiHua_Click();            // menu 系统初始化
    void GuanYuBenRuanJian_Click();    // menu 关于本软件
    void ShiPinJiaoCheng_Click();      // help page (menu 视频教程 and PushButton1(0))
    void Command3_Click();             // support chat
    // First activation: offers the welcome window (queued).
    void Form_Activate();
    void showWelcome();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildTopBar();
    void buildNavigation();
    void buildWorkArea();
    void buildMenus();
    void load();
    void placeTopBar();
    void placeWorkArea();
    void openModal(const QString &name, const std::function<void(QWidget *)> &handOver = {});
    void openWaybill(bool batch);
    void adminOnly(const QString &name);

    qint16 m_activated = 0;
    bool m_songHuoDanBan = false;
};
