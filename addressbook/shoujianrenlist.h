#pragma once
// The two address book windows: the recipient book ShouJianRenList over
// DT_收件人 and the sender book FaJianRenList over DT_发件人. Both list their
// table, filter it while the user types, add, change and delete entries
// through the entry dialog, export the book as CSV and keep the grid's column
// settings. Opened by a picker (lY set, see jk1) a double click hands the
// record to the opener: the waybill window's boxes by tag, or the recipient
// import window's sender boxes.
#include "addressbook/bookindex.h"
#include "addressbook/shoujianrenadd.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace core { class WaybillFields; }

namespace platform {
class Grid;
class RecordSet;
} // namespace platform

class AddressBookList : public QDialog {
    Q_OBJECT
public:
    // What tells the two books apart.
    struct Kind {
        QString window;        // window name, the settings' 窗体名
        QString table;
        QString caption;       // set at every load
        QString pickCaption;   // set by a picking opener
        QString loadColumns;   // fixed SELECT list of the load
        bool spreadStyle;      // shared grid style after each load
        int importButton;      // index of 导入EXCEL
        int colSetButton;      // index of 设置界面
        QString deleteQuestion;
        QString exportName;    // default export file name
        QString importWindow;  // registered name of the import window
        QString editCaption, editHeading;
    };

    const Kind &kind() const { return m_kind; }

    // ---- controls (object names Frame1, Command1_<i>, Label1, Label2, Text1, Grid1, txtFilePath)
    QFrame *Frame1;
    QMap<int, QPushButton *> Command1;
    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *Text1;
    platform::Grid *Grid1;
    QLineEdit *txtFilePath;

    // The opener's window name; "" for a plain list. Cleared when the window closes.
    QString lY;
    // The window that opened this one as a picker (else the top-level window
    // named lY is looked up).
    QPointer<QWidget> opener;

    // Opens the book as a picker for window aa, whose name is ly: sets lY,
    // the picking caption, and shows it modal. Returns when it has closed.
    Q_INVOKABLE void jk1(QWidget *aa, const QString &ly);

    // Reloads the list: caption, column settings, rows whose 拼音码 or 姓名
    // contains the search text.
    void jiazai();
    // Search as the text box changes: rows whose 拼音码, 编号, 姓名, 手机,
    // 电话 or 公司名称 contains the search text.
    void Text1_Change();
    // Runs a statement and shows its rows (the same as the search gives).
    void chaxun(const QString &sql, const QVariantList &params = {});
    // The statement of the last load or search (values bound as "?").
    QString listSql() const { return m_listSql; }
    QVariantList listParams() const { return m_listParams; }
    // The list: every record of the book in the list's columns and which of
    // them the load or search keeps; the grid shows the kept ones.
    const addressbook::BookView &view() const { return m_view; }
    // The kept rows as a record set of their own (built when asked).
    std::shared_ptr<const platform::RecordSet> records() const;
    // The current record (an index into view().rows) follows the grid's
    // active row; the first kept one when no row is active, -1 when none.
    int currentRecord() const;
    // A field of the current record, Null as "".
    QString currentText(const QString &field) const;
    // The stored row behind record r as the list loaded it.
    std::optional<core::LoadedRow> loadedRecord(int r) const;

    void Command1_Click(int index);
    // Edit dialog for the current record; nothing when the list is empty.
    void xiugai();
    // Opens the entry dialog for a new entry.
    void xinzeng();
    // Deletes the current record: 0 done, 1 failed (reported), 2 it is gone
    // or changed elsewhere (nothing deleted).
    int del();
    // The delete button: question, del, message, reload.
    void shanchu();
    // The CSV export of the whole book.
    void daochu();
    // A double click on a row: pick for the opener, or the edit dialog.
    void Grid1_DblClick(int col, int row);

    // The field behind a column caption: in the books the caption itself.
    Q_INVOKABLE QString Get_ZD_by_XSMC(const QString &XianShiMC);

    // The entry dialog a button opened last (while it is open), for tests.
    AddressEntry *entryDialog() const { return m_entry; }

protected:
    AddressBookList(const Kind &kind, QWidget *parent);
    void done(int r) override;
    void resizeEvent(QResizeEvent *e) override;

    // The double click for an opener that picks; false when lY is not one.
    virtual bool pick();
    core::WaybillFields *waybill() const;
    QWidget *openerWindow() const;
    // Writes one waybill box when it exists and is shown; whether it is shown.
    static bool writeBox(core::WaybillFields *w, const QString &tag, const QString &value);
    virtual AddressEntry *makeEntry() = 0;

private:
    void Form_Load();
    void runSearch(unsigned fields, bool loadList);
    void showRows(addressbook::BookView view);
    void saveColumns();
    std::vector<addressbook::OutColumn> outColumns(bool loadList, QString &selectList) const;

    Kind m_kind;
    QString m_listSql;
    QVariantList m_listParams;
    addressbook::BookView m_view;
    mutable std::shared_ptr<const platform::RecordSet> m_records;
    bool m_colMoving = false;
    QPointer<AddressEntry> m_entry;
};

class ShouJianRenList : public AddressBookList {
    Q_OBJECT
public:
    explicit ShouJianRenList(QWidget *parent = nullptr);
    static const Kind &recipientKind();
    // The full address of the current record: 省份, 城市 and 区县 put in
    // front of 详细地址 unless the street already holds their first two
    // characters.
    QString getDiZhi();
    // Pure form of getDiZhi over the four values.
    static QString composeAddress(const QString &sheng, const QString &shi, const QString &qu,
                                  const QString &street);

protected:
    bool pick() override;
    AddressEntry *makeEntry() override;
};

class FaJianRenList : public AddressBookList {
    Q_OBJECT
public:
    explicit FaJianRenList(QWidget *parent = nullptr);
    static const Kind &senderKind();

protected:
    bool pick() override;
    AddressEntry *makeEntry() override;
};
