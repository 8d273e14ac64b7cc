#pragma once
// The three import windows share one shape: a file button that reads an xls,
// xlsx or CSV file into the preview grid, a frame of mapping rows (a field
// label and a box naming the grid column that feeds it), the first data row,
// a start button and the sender and template boxes with their pickers.
//
// KuaiDiDan_xls_DaoRu turns the rows into batch recipients (KD_批量_收件人);
// ShouJianRen_xls_in and FaJianRen_xls_in add them to an address book.
//
// Every imported row is written by one statement inside one transaction, so
// a failing row leaves nothing of itself while the rows before it stay.
#include "platform/db.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform {
class Grid;
}

class SheetImportWindow : public QDialog {
    Q_OBJECT
public:
    struct Field {
        QString tag;   // target column
        QString label; // caption of the mapping row
    };
    // What tells the windows apart.
    struct Kind {
        QString window;          // object name, and the owner in failure texts
        QString caption;
        QString marker;          // CSV row marker
        QString aceOwner;        // owner named in the xlsx failure text
        QString startCaption;    // caption of Command1(1)
        QString startRow;        // Text1 when the window opens
        std::vector<Field> fields;
        bool labelsAfterEveryRead = true; // else only after a CSV or xls read
        bool xlsxNeedsDataRow = true;     // a names-only Sheet1 fails the xlsx read
        bool staticCells = false;         // cells become static text after a file is chosen
    };

    const Kind &kind() const { return m_kind; }

    // ---- controls (object names Command1_<i>, txtFilePath, Grid1, Frame1,
    // Label8_<i>, Combo1_<i>, Text1, ProgressBar1, ProgressBar2, Label1_<i>,
    // FlatEdit1_<i>, PushButton1_<i>)
    QMap<int, QPushButton *> Command1;
    QLineEdit *txtFilePath;
    platform::Grid *Grid1;
    QFrame *Frame1;
    std::vector<QLabel *> Label8;
    std::vector<QComboBox *> Combo1;
    QLineEdit *Text1;
    QProgressBar *ProgressBar1;
    QProgressBar *ProgressBar2;
    QLineEdit *FlatEdit1[3];
    QPushButton *PushButton1[2];

    void Command1_Click(int index);
    // The file button: open dialog, then readFile.
    void chooseFile();
    // Reads a chosen path into the preview the way the file button does.
    void readFile(const QString &path);
    // The text after the last "."; without one a message and "".
    QString fun_get_HouZhuiMC(const QString &name);
    void fun_read_csv(const QString &path);
    void fun_read_excel2003(const QString &path);
    bool fun_read_excel_jet(const QString &path);
    void fun_read_EXCEL2013(const QString &path);
    void set_LieBiaoTi();

    // Highlights (colours only).
    void highlightField(int index);
    void highlightRow(int row);

    // The import of the start button; true when the row loop ended, false
    // when nothing is mapped or after a reported failure.
    virtual bool DaoRuDB2() = 0;

    // The sender record with key bh (a number; no record for anything else).
    platform::RecordSet getFaJianRenInfo(const QString &bh);

    // Pickers of the sender and template boxes.
    void pickSender();
    void pickTemplate();

protected:
    SheetImportWindow(const Kind &kind, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The mapping as the import reads it: each mapped box's index and its
    // cleaned text (not yet a column number).
    struct Mapped {
        int index;
        QString text;
    };
    std::vector<Mapped> mappedBoxes() const;
    // The cell of a mapped box in grid row r; throws DbError when the box
    // names no column.
    QString mappedCell(const Mapped &m, int row) const;
    // Whether any cell of grid row r in columns 1..maxCols holds text.
    bool rowHasText(int row) const;
    // The start row, or -1 with the reason in *why.
    qint64 startRow(QString *why) const;

    // Runs `writeRow` (one statement) for every non-empty grid row from the
    // start row; writeRow names the box in hand in `box`. A failure keeps the
    // rows before it and is reported as routine's (with the row and the box
    // when `placeText`). yieldPerRow lets the message loop run while rows
    // are written.
    bool importRows(const QString &routine,
                    const std::function<void(platform::Database &, int row, QString &box)> &writeRow,
                    bool yieldPerRow, bool placeText);

private:
    void buildUi();
    void paintWhite();

    Kind m_kind;
};
