/*
 * Adds or changes one row of the recipient or sender table. The base dialog builds the boxes,
 * derives the pinyin code from the name, insists on a phone number and writes the row; the two
 * subclasses supply just the table, the texts and the red labels. Adding inserts the row, empties
 * the boxes and stays open for the next entry. Changing needs the loaded row, which the caller
 * sets before showing the dialog, and closes after the save. Either way the book that opened the
 * dialog is reloaded if it still exists.
 */
#include "addressbook/shoujianrenadd.h"

#include "addressbook/shoujianrenlist.h"
#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/pinyin.h"
#include "core/sqltext.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

constexpr int kStreet = 6;   // the several-line box
constexpr int kPinYin = 8;

// Gives null for the several-line street box, so text() and setText() deal with that box before
// they come here.
QLineEdit *line(QWidget *w) { return qobject_cast<QLineEdit *>(w); }

void setBase(QWidget *w, const QColor &c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace

// The update here and the load, delete and "gone" message of the list all take the key and
// identity columns from this one place, so they agree on what counts as the same row.
core::RowKind bookRowKind(const QString &table) {
    return {table, QStringLiteral("编号"), {QStringLiteral("姓名"), QStringLiteral("手机")}, true};
}

AddressEntry::AddressEntry(const Kind &kind, QWidget *parent) : QDialog(parent), m_kind(kind) {
    setObjectName(kind.window);
    setWindowTitle(kind.caption);

    Label2 = new QLabel(kind.heading, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont headingFont(QStringLiteral("宋体"));
    headingFont.setPointSizeF(15.75);
    Label2->setFont(headingFont);

    for (int i = 0; i <= 8; ++i) {
        QWidget *box;
        if (i == kStreet) {
            auto *t = new QPlainTextEdit(this);
            t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            t->setTabChangesFocus(true);
            // Three text lines plus 12 pixels for the frame and margins: a line spacing of 16
            // gives a height of 60.
            t->setFixedHeight(t->fontMetrics().lineSpacing() * 3 + 12);
            connect(t, &QPlainTextEdit::textChanged, this, &AddressEntry::Text1_Change);
            box = t;
        } else {
            auto *t = new QLineEdit(this);
            connect(t, &QLineEdit::textChanged, this, &AddressEntry::Text1_Change);
            box = t;
        }
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->installEventFilter(this);
        Text1 << box;
    }
    // The number box takes the button colour to look read-only. It gets no focus by Tab or click,
    // so the focus colouring in eventFilter does not normally touch it.
    setBase(Text1[0], palette().color(QPalette::Button));
    for (int i = 0; i < 3; ++i) {
        auto *c = new QComboBox(this);
        c->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        c->setEditable(true); // edit line only, its list stays empty
        c->setInsertPolicy(QComboBox::NoInsert);
        // Nothing to pick from: no arrow, the box looks like the other edit lines.
        c->setStyleSheet(QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"
                                        "QComboBox::down-arrow { image: none; width: 0px; }"));
        Combo1 << c;
    }

    // Labelled boxes from the top: 编号 with 拼音码 beside it, then one a row.
    auto *grid = new QGridLayout;
    auto label = [&](const QString &caption) {
        auto *l = new QLabel(caption, this);
        // The size is read before the label is appended, so 编号 becomes Label1_0, 拼音码 Label1_1 and
        // 姓名 Label1_2.
        l->setObjectName(QStringLiteral("Label1_%1").arg(Label1.size()));
        if (m_kind.redLabels.contains(caption))
            l->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        Label1 << l;
        return l;
    };
    grid->addWidget(label(QStringLiteral("编号")), 0, 0);
    grid->addWidget(Text1[0], 0, 1);
    grid->addWidget(label(QStringLiteral("拼音码")), 0, 2);
    grid->addWidget(Text1[kPinYin], 0, 3);
    struct Row {
        const char *caption;
        QWidget *box;
    };
    const Row rows[] = {{"姓名", Text1[1]},     {"手机", Text1[2]},   {"电话", Text1[3]},
                        {"邮编", Text1[4]},     {"公司名称", Text1[5]}, {"省份", Combo1[0]},
                        {"城市", Combo1[1]},    {"区县", Combo1[2]},  {"详细地址", Text1[kStreet]},
                        {"备注", Text1[7]}};
    int r = 1;
    for (const Row &row : rows) {
        grid->addWidget(label(QString::fromUtf8(row.caption)), r, 0, Qt::AlignTop);
        grid->addWidget(row.box, r, 1, 1, 3);
        ++r;
    }

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto *buttons = new QHBoxLayout(Frame1);
    const char *captions[3] = {"保存", "取消", "保存修改"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QString::fromUtf8(captions[i]), Frame1);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[i]->setAutoDefault(false);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    // 保存 and 保存修改 share the place at the left; one of them is shown.
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[2]);
    buttons->addStretch();
    buttons->addWidget(Command1[1]);

    auto *v = new QVBoxLayout(this);
    v->addWidget(Label2);
    v->addLayout(grid);
    v->addWidget(Frame1);

    // 姓名 first, the buttons after 备注, 拼音码 last; 编号 takes no focus.
    Text1[0]->setFocusPolicy(Qt::NoFocus);
    QWidget *order[] = {Text1[1], Text1[2], Text1[3], Text1[4], Text1[5], Combo1[0], Combo1[1],
                        Combo1[2], Text1[kStreet], Text1[7], Command1[0], Command1[2], Command1[1],
                        Text1[kPinYin]};
    // Both save buttons are in the chain. Tab passes over the hidden one, so one order serves
    // adding and changing.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    Text1[1]->setFocus();
    resize(420, 520);

    // Must come after all boxes exist: emptying a box can fire Text1_Change, which reads the name
    // box and writes the pinyin box.
    Form_Load();
}

QString AddressEntry::text(int i) const {
    if (auto *t = qobject_cast<QPlainTextEdit *>(Text1[i])) {
        QString s = t->toPlainText();
        // The box's lines end as Windows ends them, so the cleaning joins them.
        s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return s;
    }
    return line(Text1[i])->text();
}

// The inverse of text() for line breaks: a street of "A\r\nB" shows as two lines and is read back
// as "A\r\nB".
void AddressEntry::setText(int i, const QString &s) {
    if (auto *t = qobject_cast<QPlainTextEdit *>(Text1[i])) {
        QString plain = s;
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t->setPlainText(plain);
        return;
    }
    line(Text1[i])->setText(s);
}

// The number box is emptied too, so a caller that wants the placeholder in it has to set it
// afterwards.
void AddressEntry::Form_Load() {
    for (int i = 0; i < Text1.size(); ++i)
        setText(i, QString());
    for (QComboBox *c : Combo1)
        c->setEditText(QString());
}

// Every Text1 box is connected here, the pinyin box included, so the code always follows the name:
// one typed by hand is replaced at once by the derived one. Writing the code fires the signal
// again, and m_inChange ends that second call.
void AddressEntry::Text1_Change() {
    if (m_inChange)
        return;
    m_inChange = true;
    const QString name = text(1); // untrimmed, as typed
    line(Text1[kPinYin])->setText(name.isEmpty() ? QString() : MainModule::get_PinYinMa(name));
    m_inChange = false;
}

// Colours the focused box green and the one left white. The event is passed on, so the boxes still
// handle their focus themselves. The region combos have no filter and keep their colour.
bool AddressEntry::eventFilter(QObject *watched, QEvent *e) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        if (auto *w = qobject_cast<QWidget *>(watched); w && Text1.contains(w))
            setBase(w, e->type() == QEvent::FocusIn ? QColor(0, 255, 0) : QColor(255, 255, 255));
    }
    return QDialog::eventFilter(watched, e);
}

QString AddressEntry::cleaned(int box) const { return MainModule::clean_SqlStr_bound(text(box)); }
QString AddressEntry::comboCleaned(int i) const { return MainModule::clean_SqlStr_bound(Combo1[i]->currentText()); }

// Tests the cleaned texts, the same values that would be stored. An empty mobile with a phone of
// 0571-8812345 passes. The red labels play no part in this test.
bool AddressEntry::jiancha() {
    if (cleaned(2).isEmpty() && cleaned(3).isEmpty()) {
        platform::msgbox(QStringLiteral("联系电话不能都为空！"), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("提示"));
        Text1[2]->setFocus();
        return false;
    }
    return true;
}

// The column list, the eleven placeholders and the bound values run in the same order, so a new
// column has to be added at the same place in all three. The table name is put into the text
// because SQL cannot bind an identifier.
int AddressEntry::insertCP() {
    try {
        // 编号 is the INTEGER PRIMARY KEY: the insert itself gives the largest
        // + 1 under the write lock, so two programs adding at once both store.
        MainModule::db().exec(
            QStringLiteral("insert into %1(姓名,拼音码,手机,电话,邮编,公司名称,省份,城市,区县,详细地址,备注)  "
                           "values(?,?,?,?,?,?,?,?,?,?,?)")
                .arg(m_kind.table),
            {cleaned(1), cleaned(kPinYin), cleaned(2), cleaned(3), cleaned(4), cleaned(5), comboCleaned(0),
             comboCleaned(1), comboCleaned(2), cleaned(kStreet), cleaned(7)});
        return 0;
    } catch (const platform::DbError &e) {
        core::showError(m_kind.window, QStringLiteral("insertCP"), e.description());
        return 1;
    }
}

int AddressEntry::updateCP() {
    try {
        // Thrown into the handler below, so a change without a loaded row is reported like a
        // database failure and returns 1 before anything is written.
        if (!loaded)
            throw platform::DbError(QStringLiteral("没有从列表打开要修改的记录"));
        if (!core::updateLoaded(MainModule::db(), bookRowKind(m_kind.table), *loaded,
                                QStringLiteral("姓名=?,拼音码=?,手机=?,电话=?,邮编=?,公司名称=?,省份=?,城市=?,区县=?,"
                                               "详细地址=?,备注=?"),
                                {cleaned(1), cleaned(kPinYin), cleaned(2), cleaned(3), cleaned(4), cleaned(5),
                                 comboCleaned(0), comboCleaned(1), comboCleaned(2), cleaned(kStreet), cleaned(7)}))
            return 2;
        return 0;
    } catch (const platform::DbError &e) {
        core::showError(m_kind.window, QStringLiteral("updateCP"), e.description());
        return 1;
    }
}

void AddressEntry::Command1_Click(int index) {
    switch (index) {
    case 0:
        if (!jiancha())
            return;
        if (insertCP() != 0) {
            platform::msgbox(QStringLiteral("添加出错！"), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
            return;
        }
        platform::msgbox(QStringLiteral("成功！"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
        // Stays open, emptied, for the next entry.
        Form_Load();
        // Form_Load has just emptied the number box as well, so the placeholder is put back for
        // the next entry.
        setText(0, QStringLiteral("自动生成"));
        if (list)
            list->jiazai();
        return;
    case 1:
        reject();
        return;
    case 2:
        if (!jiancha())
            return;
        if (const int result = updateCP(); result == 2) {
            // Nothing to save into any more: the book shows what is stored now.
            core::showGone(bookRowKind(m_kind.table));
            reject();
            if (list)
                list->jiazai();
            return;
        } else if (result != 0) {
            // The dialog stays open with the typed texts, so the user can try again. updateCP has
            // already shown the cause.
            platform::msgbox(QStringLiteral("修改出错！"), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
            return;
        }
        platform::msgbox(QStringLiteral("成功！"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
        accept();
        if (list)
            list->jiazai();
        return;
    default:
        return;
    }
}

// The values follow the member order of Kind: window, table, caption, heading, red labels. A red
// label must match its caption in the constructor exactly, or it keeps the normal colour.
ShouJianRenAdd::ShouJianRenAdd(QWidget *parent)
    : AddressEntry({QStringLiteral("ShouJianRenAdd"), QStringLiteral("DT_收件人"), QStringLiteral("收件人"),
                    QStringLiteral("增加收件人"),
                    {QStringLiteral("姓名"), QStringLiteral("手机"), QStringLiteral("详细地址")}},
                   parent) {}

// Differs from the recipient dialog in its table and texts, and marks 公司名称 red in place of 详细地址.
FaJianRenAdd::FaJianRenAdd(QWidget *parent)
    : AddressEntry({QStringLiteral("FaJianRenAdd"), QStringLiteral("DT_发件人"), QStringLiteral("增加发件人资料"),
                    QStringLiteral("增加发件人"),
                    {QStringLiteral("姓名"), QStringLiteral("手机"), QStringLiteral("公司名称")}},
                   parent) {}
