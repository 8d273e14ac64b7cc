/*
 * Shows one waybill at a time and writes the tracking number typed or scanned into its database
 * row. With a list, prepare_jk2 picks the starting row, showRow fills the boxes, and
 * Command1_Click moves to a neighbour through showRow again. jk works without a list, on a single
 * key looked up in the database. Both ways leave the row's identity in m_loaded, by which
 * storedNumber reads and updateDanHao writes, so the text of the key box never decides where a
 * number goes.
 */
#include "waybill/kuaididandanhao.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"
#include "waybill/kuaididanlist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::MsgButtons;
using platform::MsgIcon;

KuaiDiDanDanHao::KuaiDiDanDanHao(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("录入单号"));
    auto *g = new QGridLayout(this);

    g->addWidget(new QLabel(QStringLiteral("流水号：")), 0, 0);
    Text1 = new QLineEdit;
    Text1->setObjectName(QStringLiteral("Text1"));
    g->addWidget(Text1, 0, 1, 1, 2);

    g->addWidget(new QLabel(QStringLiteral("概要：")), 1, 0);
    Label3_0 = new QLabel;
    Label3_0->setObjectName(QStringLiteral("Label3_0"));
    Label3_0->setWordWrap(true);
    g->addWidget(Label3_0, 1, 1, 1, 2);

    Label2 = new QLabel(QStringLiteral("请输入快递单号："));
    Label2->setObjectName(QStringLiteral("Label2"));
    g->addWidget(Label2, 2, 0);
    FlatEdit1 = new QLineEdit;
    FlatEdit1->setObjectName(QStringLiteral("FlatEdit1"));
    g->addWidget(FlatEdit1, 2, 1);
    Label1 = new QLabel(QStringLiteral("【可以用扫描枪】"));
    Label1->setObjectName(QStringLiteral("Label1"));
    g->addWidget(Label1, 2, 2);

    auto *row = new QHBoxLayout;
    const char *captions[2] = {"前一单", "后一单"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]));
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Buttons in a dialog are auto-default, so one of these holding the focus would take Enter
        // and move to another waybill. Switched off, Enter goes to the save button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[size_t(i)] = b;
        row->addWidget(b);
    }
    PushButton_0 = new QPushButton(QStringLiteral("保存！"));
    PushButton_0->setObjectName(QStringLiteral("PushButton_0"));
    // A scanner ends the number with Enter: that saves, it does not close.
    PushButton_0->setDefault(true);
    connect(PushButton_0, &QPushButton::clicked, this, [this] { PushButton_Click(0); });
    row->addStretch();
    row->addWidget(PushButton_0);
    g->addLayout(row, 3, 0, 1, 3);

    FlatEdit1->clear();
    Text1->setReadOnly(true);
    resize(460, 170);
}

// ok tells an empty cell from no cell: it turns true only once fieldText has returned. Without a
// list, a record for the row or the column, it stays false and showRow leaves the box concerned
// alone.
QString KuaiDiDanDanHao::field(int row, const QString &name, bool *ok) const {
    *ok = false;
    if (!m_grid || m_grid->recordOfRow(row) < 0)
        return QString();
    try {
        const QString t = m_grid->fieldText(row, name);
        *ok = true;
        return t;
    } catch (const platform::DbError &) {
        return QString(); // the list has no such column: the box keeps its text
    }
}

// No row loaded, a row no longer found and a failed query all give nullopt, and showRow then falls
// back to the list's number. An empty number in the row is still a value, and it empties the box.
std::optional<QString> KuaiDiDanDanHao::storedNumber() const {
    if (!m_loaded)
        return std::nullopt;
    try {
        const platform::RecordSet rs =
            core::readLoaded(MainModule::db(), KuaiDiDanList::rowKind(), *m_loaded, QStringLiteral("快递单号"));
        if (rs.empty())
            return std::nullopt;
        return rs.text(0, QStringLiteral("快递单号"));
    } catch (const platform::DbError &) {
        return std::nullopt;
    }
}

void KuaiDiDanDanHao::showRow(int row) {
    m_row = row;
    // Has to be set before storedNumber is called below. Left over from the previous row, it would
    // bring up that row's number and let a save write there.
    m_loaded = m_list ? m_list->loadedRow(row) : std::nullopt;
    bool ok = false;
    const QString lsh = field(row, QStringLiteral("流水号"), &ok);
    if (ok)
        Text1->setText(lsh);
    bool a = false, b = false, c = false;
    const QString xm = field(row, QStringLiteral("收件人"), &a);
    const QString sjh = field(row, QStringLiteral("收件人手机"), &b);
    const QString dz = field(row, QStringLiteral("收件人地址"), &c);
    if (a && b && c)
        Label3_0->setText(xm + QStringLiteral("，") + sjh + QStringLiteral("，") + dz);
    // The number stored now, not the one the list was loaded with: a number
    // saved here, or by another program, shows when the row is shown again
    // and is what a save without typing keeps. A row gone shows the list's.
    if (const std::optional<QString> now = storedNumber())
        FlatEdit1->setText(MainModule::clean_SqlStr_bound(*now));
    else if (const QString listed = field(row, QStringLiteral("快递单号"), &ok); ok)
        FlatEdit1->setText(MainModule::clean_SqlStr_bound(listed));
    // The list follows this window.
    if (m_grid && row >= 1)
        m_grid->setActiveCell(qMax(1, m_grid->activeCol()), row);
}

void KuaiDiDanDanHao::prepare_jk2(KuaiDiDanList *rsd) {
    m_list = rsd;
    m_grid = rsd ? rsd->Grid1 : nullptr;
    if (!m_grid || m_grid->dataRowCnt() == 0)
        return;
    int row = m_grid->activeRow();
    // An active row outside the data falls back to the first: with 5 rows, 0 or 6 becomes 1.
    if (row < 1 || row > m_grid->dataRowCnt())
        row = 1;
    showRow(row);
}

void KuaiDiDanDanHao::jk2(QWidget *a, KuaiDiDanList *rsd) {
    if (a && parentWidget() != a)
        setParent(a, windowFlags());
    prepare_jk2(rsd);
    platform::showModal(this);
}

void KuaiDiDanDanHao::jk(QWidget *a, const QString &lsh, const QString &xm, const QString &sjh, const QString &dz) {
    if (a && parentWidget() != a)
        setParent(a, windowFlags());
    // With m_grid null, Command1_Click returns at once, so the two step buttons do nothing in this
    // mode.
    m_list = nullptr;
    m_grid = nullptr;
    m_row = 0;
    Text1->setText(lsh);
    Label3_0->setText(xm + QStringLiteral("，") + sjh + QStringLiteral("，") + dz);
    // Without a list the row is the one under the key as the window opens.
    m_loaded.reset();
    try {
        // Text that is not a number is looked up as 0. When the read fails, m_loaded stays empty
        // from the reset above, and a save reports the key as invalid instead of writing to a row
        // shown earlier.
        m_loaded = core::readRow(MainModule::db(), KuaiDiDanList::rowKind(), lsh.trimmed().toLongLong());
    } catch (const platform::DbError &) {
    }
    platform::showModal(this);
}

void KuaiDiDanDanHao::Command1_Click(int index) {
    if (!m_grid)
        return;
    const int n = m_grid->dataRowCnt();
    // Back onto the row shown: the first row whose 流水号 is the key box's
    // text, or past the end when none is.
    int pos = n + 1;
    for (int r = 1; r <= n; ++r) {
        bool ok = false;
        // The && makes sure ok is read after field has set it. Without that test, an empty key box
        // would match a row whose column is missing.
        if (field(r, QStringLiteral("流水号"), &ok) == Text1->text() && ok) {
            pos = r;
            break;
        }
    }
    // With 5 rows and the shown one at 3, index 0 goes to row 4 and index 1 to row 2; at row 5 the
    // former does nothing, at row 1 the latter. If the key is not found, pos is 6: index 0 stays
    // put and index 1 goes to row 5.
    if (index == 0) {
        // The list is newest first: the next row is the next older waybill.
        if (pos > n || pos + 1 > n)
            return;
        showRow(pos + 1);
    } else if (index == 1) {
        if (pos - 1 < 1)
            return;
        showRow(pos - 1);
    }
}

void KuaiDiDanDanHao::PushButton_Click(int index) {
    if (index != 0)
        return;
    // Tests the cleaned text, the same that updateDanHao stores, so input that cleaning reduces to
    // nothing is refused here.
    if (MainModule::clean_SqlStr_bound(FlatEdit1->text()).isEmpty()) {
        platform::msgbox(QStringLiteral("请输入快递单号"), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
        return;
    }
    if (updateDanHao())
        platform::msgbox(QStringLiteral("操作成功"), MsgIcon::Information, MsgButtons::Ok, QStringLiteral("提示"));
}

// Returns true only when the row was updated; on false the clerk has already been told why, so
// PushButton_Click adds no message of its own.
bool KuaiDiDanDanHao::updateDanHao() {
    const QString dh = MainModule::clean_SqlStr_bound(FlatEdit1->text());
    try {
        // Thrown so that a missing row goes through the same handler and message as a database
        // error.
        if (!m_loaded)
            throw platform::DbError(QStringLiteral("流水号无效：%1").arg(MainModule::clean_SqlStr_bound(Text1->text())));
        if (!core::updateLoaded(MainModule::db(), KuaiDiDanList::rowKind(), *m_loaded, QStringLiteral("快递单号=?"),
                                {dh})) {
            // Nothing was stored, but the list still shows a row that is gone. The flag is not
            // reset in this class, so one such find or one save is enough for the history list to
            // reload after the window closes.
            m_listChanged = true;
            core::showGone(KuaiDiDanList::rowKind());
            return false;
        }
    } catch (const platform::DbError &e) {
        core::showError(kName, QStringLiteral("updateDanHao"), e.description());
        return false;
    }
    m_listChanged = true;
    return true;
}
