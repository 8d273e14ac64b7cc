#pragma once
// The older template download window "模板下载中心": the template server's
// list in its eight-field form; a double-clicked row's report layout is
// downloaded and imported into the delivery-note print-format library.
// No window opens it.
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Grid;
}

class KuaiDiDanMBZx : public QDialog {
    Q_OBJECT
public:
    explicit KuaiDiDanMBZx(QWidget *parent = nullptr);

    platform::Grid *Grid1;
    QPushButton *Command[2]; // 0 download (hidden), 1 刷新网络...
    QPushButton *Command1;   // download
    QLabel *Label;           // status line
    QPlainTextEdit *Text1;   // the reply text

    // The reply's limit: a longer reply is cut.
    static constexpr qint64 kPageBytes = 20000;

    // Every activation loads the list until a download has started.
    void Form_Activate();
    void initGrid();
    void loadList();
    // Downloads the active row's report layout into the template folder's
    // download folder and imports it as a print format; true when both worked.
    bool downloadfile();
    void Grid1_DblClick(int col, int row);
    void Command_Click(int index);

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

private:
    bool m_firstActivation = true;
    bool m_listing = false;
    QString m_url;
};
