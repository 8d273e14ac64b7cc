#pragma once
// The document settings window 界面自定义 (DanJuSheZhi) over DT_单据参数 and
// DT_表字段, and its number-rule editor 生成单号规则 (DanHaoGuiZe).
//
// Six pages, each saved alone by its own 确定 in one transaction: a
// parameter without a row gets one, so no page reports a setting it did not
// store. A page left with unsaved edits (another tab, Esc, the close box)
// asks first, so "设置成功" never hides an edit of another page that is then
// lost; 取消 drops every unsaved edit. The rule preview reads the stored
// parts, never the unsaved boxes.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace platform { class Grid; }

namespace sales {

// A colour swatch that opens the colour dialog; the colour is kept as
// red + green × 256 + blue × 65536.
class ColorPicker : public QPushButton {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget *parent = nullptr);
    int value() const { return m_value; }
    void setValue(int value);
    // What a click does: the dialog, and the chosen colour unless cancelled.
    void choose();

private:
    int m_value = 0;
};

// The rule preview: the stored rule parts with "ABC1" for the customer code
// and today's date.
QString previewRule(const QString &rule);

class DanHaoGuiZe : public QDialog {
    Q_OBJECT
public:
    explicit DanHaoGuiZe(QWidget *parent = nullptr);

    QLineEdit *Text1;
    QLabel *Label2; // preview
    std::array<QPushButton *, 9> Command{};
    QPushButton *PushButton; // 确定并返回
    // The box that 确定并返回 writes the rule into.
    QPointer<QLineEdit> target;

    static const std::array<std::pair<const char *, const char *>, 9> kTokens; // token, caption

    // Appends the button's token at the end of the text, wherever the caret is.
    void Command_Click(int index);
    void PushButton_Click();
};

class DanJuSheZhi : public QDialog {
    Q_OBJECT
public:
    explicit DanJuSheZhi(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("DanJuSheZhi");

    QTabWidget *TabControl1;
    std::array<QLineEdit *, 5> Text{};     // 前缀, 起始编号, 后缀, 连接符, 组合规则
    QLabel *Label_5;                       // rule preview
    std::array<QCheckBox *, 5> SSCheck{};  // 可修改单号, 金额/重量四舍五入, 记忆客户/产品
    std::array<QComboBox *, 8> Combo1{};   // five formats, 备注, 范围, 单价
    ColorPicker *ColorPicker1;
    platform::Grid *Grid1, *Grid2;         // DT_表字段 of the lines and of the header
    std::array<QPushButton *, 15> Command{};

    void Command_Click(int index);

    // Esc and the close box: edited pages are asked about first.
    void reject() override;

    // Opening: the stored values into the controls, the two grids.
    void Form_Load();
    void load_CanShu();
    void load_ZiDuan();

    // The six pages' saves; true after a save, false after their messages.
    bool XiuGaiCS();
    bool up_ZiDuan();
    bool XiuGaiXiaoShu();
    bool up_ZiDuan2();
    bool up_qt_cs();
    bool set_JiYi();

    // Writes 参数值 of every row of the name, inserting the row when there is
    // none; false after its own error box.
    static bool up_DanJuSheZhi(const QString &name, const QString &value);
    static bool add_DanJuSheZhi(const QString &name, const QString &value);

    // Pages (0 to 5, in tab order) whose controls differ from what was
    // loaded or last saved.
    QList<int> editedPages() const;

private:
    static constexpr int kPages = 6;
    // A page's controls as texts, and back.
    QStringList pageState(int page) const;
    void setPageState(int page, const QStringList &state);
    // The page's own save; "设置成功" after it.
    bool savePage(int page);
    // Before the pages are left: "“小数位数”页的修改还没有保存，是否保存？" for
    // those edited — Yes saves them, No drops their edits; False stays.
    bool leavePages(const QList<int> &pages);
    std::array<QStringList, kPages> m_saved;
    int m_page = 0;        // the page shown
    bool m_turning = false; // the tab goes back after Cancel

    using Values = std::initializer_list<std::pair<const char *, QString>>;
    bool saveParameters(const QString &routine, Values values, bool reportStepFailure = true);
    bool saveFields(platform::Grid *grid, const QString &table, bool numericWidth);
    void setupGrid(platform::Grid *grid);
    void openRuleEditor();
};

} // namespace sales
