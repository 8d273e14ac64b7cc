#pragma once
// The two short lists of the sales side that a small dialog keeps: the
// basic-data values of one category (ZiLiao over DT_基础资料, the category
// in LeiBie) and the salesmen (YeWuYuan over DT_业务员). The list shows,
// deletes and opens rows; the dialog adds a row or changes one and has the
// list reload. Neither checks for empty or repeated names.
#include "core/listwindow.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sales {

// The delete of a list row: asks question (Yes/No, information icon, title
// "提示"); on Yes deletes the row of table whose key column is id. A failure
// shows "出错了，位置是<window>，过程是del" + the description, then
// "操作失败" (exclamation icon); success shows "删除成功" (no icon). These
// two carry `title`, the error box the program's title. A row another
// program deleted meanwhile shows the deleted-elsewhere box instead of
// "删除成功". True when the list is to be loaded again (deleted, or gone).
bool deleteListRow(const QString &window, const QString &table, const QString &key, const QVariant &id,
                   const QString &question, const QString &title);

// What the dialogs show after a save that returned `result` (0 written, 2
// the row was deleted elsewhere, any other a failure already shown):
// "成功！" (no icon), the deleted-elsewhere box, else "添加出错！" or
// "修改出错！" (exclamation icon), all titled "提示". True when written.
bool reportSave(int result, bool added);

class ValueList;

// The add/edit dialog: the number box Text1_0 ("自动生成" for a new row),
// one box per column from Text1_1, the heading Label2 and the buttons
// Command1_0 "保存", Command1_1 "取消", Command1_2 "保存修改".
class ValueListAdd : public QDialog {
    Q_OBJECT
public:
    struct Field {
        QString column;
        QString label;
        const char *labelName; // object name of the label
    };

    QLineEdit *Text1_0;
    QList<QLineEdit *> boxes; // Text1_1, Text1_2, …
    QLabel *Label2;
    QMap<int, QPushButton *> Command1;

    // The list that reloads after a save.
    QPointer<ValueList> list;

    // For a new row (保存 and 取消 shown) or the list's current row (保存修改).
    void prepareNew(const QString &caption);
    void prepareEdit(const QString &caption, const QString &number, const QStringList &values);

    // 0 when the row was written, 1 after "出错了，位置是<dialog>" + description.
    int insertRow();
    int updateRow();
    void Command1_Click(int index);

protected:
    ValueListAdd(const QString &name, const QString &caption, const QString &table, const QString &key,
                 const QList<Field> &fields, QWidget *parent);
    // Columns written along with the boxes by an insert (the category).
    virtual QVariantMap fixedValues() const { return {}; }

private:
    QStringList boxValues() const;

    QString m_table, m_key;
    QList<Field> m_fields;
};

class ValueList : public core::ListWindow {
    Q_OBJECT
public:
    QLabel *Label1; // count

    void Command1_Click(int index) override;
    void Grid1_DblClick(int col, int row);

protected:
    ValueList(const QString &name, const QString &caption, const QString &table, const QString &key,
              const QStringList &columns, const QString &deleteQuestion, QWidget *parent);
    // A new dialog (loaded anew for every opening) and its caption, which
    // its heading repeats, for 新增 and for 修改.
    virtual ValueListAdd *makeDialog() = 0;
    virtual QString dialogCaption(bool edit) const = 0;
    QString selectList() const;
    void openDialog(bool edit);

private:
    QString m_table, m_key;
    QStringList m_columns;
    QString m_deleteQuestion;
};

} // namespace sales

// ---- basic data

class ZiLiaoAdd : public sales::ValueListAdd {
    Q_OBJECT
public:
    explicit ZiLiaoAdd(QWidget *parent = nullptr);
    // The category of the row being added or changed; emptied on closing.
    QString LeiBie;

protected:
    QVariantMap fixedValues() const override;
    void done(int r) override;
};

class ZiLiao : public sales::ValueList {
    Q_OBJECT
    // The category shown; setting it reloads the list. Emptied on closing.
    Q_PROPERTY(QString LeiBie READ leiBie WRITE setLeiBie)
public:
    explicit ZiLiao(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("ZiLiao");

    QLabel *Label2; // heading, the opener writes the category into it

    QString leiBie() const { return m_leiBie; }
    void setLeiBie(const QString &category);
    // Caption "<category>列表" and the rows of that category.
    void jiazai() override;

protected:
    sales::ValueListAdd *makeDialog() override;
    QString dialogCaption(bool edit) const override;
    void done(int r) override;

private:
    QString m_leiBie;
};

// ---- salesmen

class YeWuYuanAdd : public sales::ValueListAdd {
    Q_OBJECT
public:
    explicit YeWuYuanAdd(QWidget *parent = nullptr);
};

class YeWuYuan : public sales::ValueList {
    Q_OBJECT
public:
    explicit YeWuYuan(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("YeWuYuan");

    // Caption "业务员档案列表" and every salesman.
    void jiazai() override;

protected:
    sales::ValueListAdd *makeDialog() override;
    QString dialogCaption(bool edit) const override;
};
