#pragma once
// Spreadsheet imports of the sales master data: every non-empty row of a
// loaded workbook (xls, xlsx or CSV) from a chosen row on becomes a new row of
// the product table (DaoRuExcel) or of the customer table (DaoRuKeHuExcel).
// The user names, for each field, the column of the preview grid that holds it.
//
// The rows go in through one transaction: a failing row ends the import with
// the rows before it committed, and 10,000 rows stay fast.
#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform {
class Database;
class Grid;
} // namespace platform

class ExcelImportWindow : public QDialog {
    Q_OBJECT
public:
    struct Field {
        QString column;        // target column
        QString label;         // caption of the mapping row
        QString emptyMessage;  // set for a required field: its message when no column is chosen
        bool number = false;   // stored as a number, 0 without a column
    };
    struct Kind {
        QString window;   // object name and the owner in error texts
        QString caption;
        std::vector<Field> fields;  // in the window's order
        // Adds one row of field values (by target column) through the
        // master data's own add routine.
        std::function<void(platform::Database &, const QMap<QString, QVariant> &)> insert;
    };

    // Controls (object names Command1_<i>, txtFilePath, Grid1, Frame1,
    // Label1_<i>, Combo1_<i>, Text1, ProgressBar1).
    QMap<int, QPushButton *> Command1;
    QLineEdit *txtFilePath;
    platform::Grid *Grid1;
    QFrame *Frame1;
    std::vector<QLabel *> Label1;
    std::vector<QComboBox *> Combo1;
    QLineEdit *Text1;
    QProgressBar *ProgressBar1;

    const Kind &kind() const { return m_kind; }

    // 0: choose a workbook and load it; 1: check, import, report success.
    void Command1_Click(int index);
    // Loads a workbook into the grid; false (with a message, grid unchanged)
    // when it cannot be read.
    bool loadWorkbook(const QString &path);
    bool check_DaoRu();
    bool DaoRuDB();

protected:
    ExcelImportWindow(Kind kind, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    bool refuse(const QString &message, QWidget *focus);

    Kind m_kind;
};

class DaoRuExcel : public ExcelImportWindow {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("DaoRuExcel");
    explicit DaoRuExcel(QWidget *parent = nullptr);
};

class DaoRuKeHuExcel : public ExcelImportWindow {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("DaoRuKeHuExcel");
    explicit DaoRuKeHuExcel(QWidget *parent = nullptr);
};
