#pragma once
// The address entry dialogs: ShouJianRenAdd adds or changes a recipient,
// FaJianRenAdd a sender. The opening book sets the mode (which of 保存 and
// 保存修改 is shown) and, for a change, fills the boxes; after a save the
// dialog reloads that book.
#include "core/loadedrow.h"

#include <QDialog>
#include <QPointer>
#include <QVector>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class AddressBookList;

// A book row is named by its 编号 and the 姓名 and 手机 it was loaded with.
core::RowKind bookRowKind(const QString &table);

class AddressEntry : public QDialog {
    Q_OBJECT
public:
    struct Kind {
        QString window; // window name, used in error texts
        QString table;
        QString caption, heading;        // at load
        QStringList redLabels;           // label captions shown in red
    };

    // Boxes: Text1(0) 编号, (1) 姓名, (2) 手机, (3) 电话, (4) 邮编, (5) 公司名称,
    // (6) 详细地址 (several lines), (7) 备注, (8) 拼音码; Combo1(0..2) 省份,
    // 城市, 区县. Object names Text1_<i>, Combo1_<i>, Command1_<i>, Label2.
    QVector<QWidget *> Text1;
    QVector<QComboBox *> Combo1;
    QVector<QLabel *> Label1;
    QLabel *Label2;
    QFrame *Frame1;
    QPushButton *Command1[3];

    // The book that opened the dialog and is reloaded after a save.
    QPointer<AddressBookList> list;
    // The row a change writes, as the book loaded it.
    std::optional<core::LoadedRow> loaded;

    // Box texts as the boxes hold them (详细地址 with Windows line breaks).
    QString text(int i) const;
    void setText(int i, const QString &s);

    // Empties every box (拼音码 follows).
    void Form_Load();
    // The save test: at least one of 手机 and 电话 holds more than blanks;
    // otherwise the message, and the focus goes to 手机.
    bool jiancha();
    // 0 written, 1 failed (reported); updateCP: 2 the row is gone (nothing written).
    int insertCP();
    int updateCP();
    // The buttons: 0 保存, 1 取消, 2 保存修改.
    void Command1_Click(int index);

    const Kind &kind() const { return m_kind; }

protected:
    AddressEntry(const Kind &kind, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Text1_Change();
    QString cleaned(int box) const;
    QString comboCleaned(int i) const;

    Kind m_kind;
    bool m_inChange = false;
};

class ShouJianRenAdd : public AddressEntry {
    Q_OBJECT
public:
    explicit ShouJianRenAdd(QWidget *parent = nullptr);
};

class FaJianRenAdd : public AddressEntry {
    Q_OBJECT
public:
    explicit FaJianRenAdd(QWidget *parent = nullptr);
};
