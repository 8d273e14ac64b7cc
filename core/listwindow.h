#pragma once
// The list windows of the sales and delivery-note side (customers, products,
// basic data, salesmen, delivery notes) share one shape: a toolbar frame
// across the top, the list grid under it bound to the rows of the window's
// query, and often a count label "n条记录". The grid is as wide as the
// window less 150 twips and as high as the window less the toolbar and 450
// twips, at load and on every resize. Row actions act on the current record,
// the grid's active row, and do nothing while the list is empty.
//
//   class YeWuYuan : public core::ListWindow {
//       YeWuYuan() : ListWindow("YeWuYuan", "业务员管理") {
//           addButton(0, "新增"); …; setCountLabel(addLabel("Label1", ""));
//           Form_Load();                       // lays the grid out, calls jiazai()
//       }
//       void jiazai() override { setWindowTitle(…); loadList("SELECT …", {…}); }
//       void Command1_Click(int index) override { … }
//   };
#include <QDialog>
#include <QMap>
#include <QVariant>
#include <functional>
#include <memory>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace platform {
class Grid;
struct ExportTotals;
class RecordSet;
namespace report {
class Report;
}
} // namespace platform

namespace core {

class ListWindow : public QDialog {
    Q_OBJECT
public:
    QFrame *Frame1;                    // the toolbar frame
    QMap<int, QPushButton *> Command1; // toolbar buttons, object names Command1_<index>
    platform::Grid *Grid1;

    // Reloads the list (each window's own query and caption).
    virtual void jiazai() = 0;
    // A toolbar button. A run-time error inside ends the action with
    // commandFailed().
    virtual void Command1_Click(int index) = 0;

    // Runs the query on the shared connection and shows its rows; the count
    // label, when the window has one, reads the number of rows and "条记录".
    // A failing query leaves the previous list and count and gives false,
    // without a message (the reason goes to *error when asked for).
    bool loadList(const QString &sql, const QVariantList &params = {}, QString *error = nullptr);
    std::shared_ptr<const platform::RecordSet> records() const { return m_rs; }
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    // The grid row of the current record: the active row, else the first;
    // 0 for an empty list.
    int currentRow() const;
    // A field of the current record (Null as an invalid/null QVariant, or
    // as "" for currentText); nothing for an empty list.
    QVariant currentValue(const QString &field) const;
    QString currentText(const QString &field) const;

    // Where the grid stands for a window of the given outer size whose
    // toolbar occupies `toolbar`; an empty rectangle when the window is too
    // small (the old geometry then stays).
    static QRect gridGeometry(const QSize &outer, const QRect &toolbar);

protected:
    ListWindow(const QString &name, const QString &caption, QWidget *parent = nullptr);

    // Toolbar items, left to right in the order added.
    QPushButton *addButton(int index, const QString &caption);
    QLabel *addLabel(const char *name, const QString &text);
    void addToolbarWidget(QWidget *w);
    void setCountLabel(QLabel *label) { m_count = label; }
    // Shows rows the window read (and perhaps reworked) itself, as loadList does.
    void setList(std::shared_ptr<const platform::RecordSet> rs);
    // A window whose grid shares the list area with other panes lays out
    // `area` (holding the grid) by the size rule instead of the grid alone.
    void setListArea(QWidget *area) { m_area = area; }
    QLabel *countLabel() const { return m_count; }

    // The load step: toolbar as wide as its items, grid laid out, jiazai().
    void Form_Load();
    // Grid under the toolbar by the size rule; the window keeps at least the
    // width the toolbar needs to show its items side by side.
    void layoutList();
    // What a failed toolbar action shows: "出错了位置是" + window name, two
    // blanks and the description (no icon, the program's title).
    virtual void commandFailed(int index, const QString &description);

    // The toolbar the master-data lists (customers, products) share.
    struct MasterCommands {
        QString module;                  // whose rights 增加, 修改, 删除 are asked
        std::function<void()> add, edit; // the dialogs
        std::function<bool()> remove;    // asks, deletes the current record; true when it went
        QString exportFile;              // proposed workbook name
        std::function<platform::report::Report *()> report; // the listed rows, ready to print
        QString importWindow;            // registered name
    };
    // By button index: 0 add, 1 edit, 2 delete (not on an empty list; the
    // list reloads after it), each only with its right; 3 the workbook
    // export, "操作成功！" once written; 4 preview; 5 close; 6 reload; 7 print
    // through the print dialog; 8 the import window, modal, when registered.
    // False for any other index, which the window handles itself.
    bool masterCommand(int index, const MasterCommands &c);

    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void runCommand(int index);

    QHBoxLayout *m_bar;
    QLabel *m_count = nullptr;
    QWidget *m_area = nullptr;
    std::shared_ptr<const platform::RecordSet> m_rs;
};

// The list grids: whole rows selected, rows 15 and the heading row 18 units high.
void styleList(platform::Grid *grid);
// Sizes every column to its heading and the values of its first rows.
void fitColumns(platform::Grid *grid);
// Binds the rows, sizes the columns to their heading and first values and,
// with a count label, writes "<rows>条记录".
void showList(platform::Grid *grid, QLabel *count, std::shared_ptr<const platform::RecordSet> rs);

// Saves a list grid as a workbook: the save dialog "另存为EXCEL电子表格"
// proposes fileName in the user's documents folder. True when the file was
// written; a cancelled dialog writes nothing and shows nothing; a failed
// write shows "出错:<owner>，过程：exportEXCEL," and the reason.
// With extras, the statement's number columns and totals row are added.
bool exportEXCEL(const QString &owner, const platform::Grid &grid, const QString &fileName,
                 const platform::ExportTotals *extras = nullptr);

} // namespace core
