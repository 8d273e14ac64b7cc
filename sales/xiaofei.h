#pragma once
// What members (VIP card holders) consume: the entry window xiaofei, which
// numbers and stores consumption records in 消费概表 and lists the current
// operator's records, and its two pickers KeHuList (members from 客户) and
// XiangMuList (items from 消费项目表). The records go to head office through
// the upload window ShangChuan.
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Grid;
class RecordSet;
} // namespace platform

class xiaofei : public QDialog {
    Q_OBJECT
public:
    explicit xiaofei(QWidget *parent = nullptr);

    static inline const QString kName = QStringLiteral("xiaofei");

    // Issues the next record number: the single row of 自动编号 holds the
    // last one. When that row is missing it is recreated from the largest
    // counter part of the stored record numbers, so no number comes twice.
    // Throws platform::DbError.
    static qint64 get_ZiDongBianHao();
    // The record number: operator id, date as yyyymmdd, counter.
    static QString recordNumber(const QString &operatorId, const QDate &date, qint64 counter);
    // The columns of a record list, with their captions.
    static inline const QString kListColumns = QStringLiteral(
        "id as 流水编号, MingCheng as 消费项目, JinE as 金额, ShiJian as 消费时间, Kid as 客户编号, "
        "XingMing as 客户姓名, YongHuMing as 录入者");

    // ---- controls
    QLineEdit *Text1_0;      // member name
    QLineEdit *Text1_1;      // member number
    QPlainTextEdit *Text1_2; // item or items
    QLineEdit *Text1_3;      // amount
    QLabel *Label4;
    QPushButton *Command1, *Command2, *Command3, *SSCommand1, *SSCommand2;
    platform::Grid *Grid1;
    QLabel *Label3;          // row count

    // ---- routines
    // The current operator's records, newest number (as text) first.
    void jiazai();
    // 提交！保存！: checks the amount and stores one record entered now.
    // True when the record was stored.
    bool SSCommand1_Click();
    // 清空输入框, after asking.
    void SSCommand2_Click();
    // 查找客户 and 查找消费项目: the pickers, modal.
    void Command1_Click();
    void Command2_Click();
};

// The two pickers: a search box, the list and its row count. A double click
// hands the row to the entry window that opened the picker and closes it.
class XiaoFeiPicker : public QDialog {
    Q_OBJECT
public:
    QLineEdit *Text1;
    platform::Grid *Grid1;
    QLabel *Label1;
    QPushButton *Command1; // 关闭

    // The entry window the pick is written into.
    QPointer<xiaofei> opener;

    // Lists the rows whose searched columns contain the trimmed text (all
    // rows for the first load).
    void jiazai();
    // Text1's change.
    void Text1_Change();
    // A double click on a data row: writes it into the opener and closes.
    void Grid1_DblClick(int col, int row);

protected:
    struct Kind {
        QString name, caption, table, selectList;
        QStringList searched;
    };
    XiaoFeiPicker(const Kind &kind, QWidget *parent);
    virtual void pick(int row) = 0;
    // Whether the list may load now (the item picker reopens the connection).
    virtual bool ready() { return true; }

private:
    void load(bool filtered);
    Kind m_kind;
};

class KeHuList : public XiaoFeiPicker {
    Q_OBJECT
public:
    explicit KeHuList(QWidget *parent = nullptr);

protected:
    void pick(int row) override;
};

class XiangMuList : public XiaoFeiPicker {
    Q_OBJECT
public:
    explicit XiangMuList(QWidget *parent = nullptr);

protected:
    void pick(int row) override;
    bool ready() override;
};
