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
    // The window a function button opens ("" when it opens none).
    static QString functionWindow(int index);
    // Enables each button and menu item whose window is registered.
    void refreshAvailability();
    // What closing the main window does (default: end the program at once).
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
    QAction *actChangYongMoBanGuanLi, *actX, *actChuShiHua, *actGuanYu, *actA, *actShiPinJiaoCheng;

public slots:
    void SSCommand1_Click(int index);
    void SSCommand2_Click(int index);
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
};
