#include "waybill/kuaididanlist.h"

#include "templates/templatestore.h"
#include "core/colset.h"
#include "core/errorbox.h"
#include "core/historysearch.h"
#include "core/kuaididancolset.h"
#include "core/listwindow.h"
#include "core/mainmodule.h"
#include "core/mod_log.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"
#include "waybill/kuaididan.h"
#include "waybill/kuaididandanhao.h"

#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <vector>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

const QString kExportName = QStringLiteral("快递发货记录.xlsx");
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

void setTextColor(QWidget *w, const QColor &c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

const QString &KuaiDiDanList::printTimeExpr() {
    // Date and time are kept as yyyy-mm-dd and hh:mm:ss texts; a row missing
    // either shows no print time.
    static const QString s = QStringLiteral("(最后修改日期 || ' ' || 最后修改时间)");
    return s;
}

const QString &KuaiDiDanList::fixedSelect() {
    static const QString s = QStringLiteral("SELECT 序号 as 流水号,模板名称,快递单号,寄件人姓名 as 寄件人,") + printTimeExpr() +
                             QStringLiteral(" as 打印时间,收件人姓名 as 收件人,收件人公司名称, 收件人手机,收件人电话, "
                                            "收件人省份,收件人城市,收件人区县,收件人备注,收件人地址,收件人邮编,内容,数量,"
                                            "代收金额,卡号,大头笔,单据状态");
    return s;
}

const QStringList &KuaiDiDanList::searchFields() { return core::historysearch::columns(); }

const mdl_fpspead7::ColSource &KuaiDiDanList::colSource() {
    static const mdl_fpspead7::ColSource s{kTable, {printTimeExpr()}};
    return s;
}

const core::RowKind &KuaiDiDanList::rowKind() {
    static const core::RowKind k{kTable, QStringLiteral("序号"), {QStringLiteral("开单日期"), QStringLiteral("开单时间")}};
    return k;
}

QDate KuaiDiDanList::defaultFrom(const QDate &today) { return today.addMonths(-2); }

KuaiDiDanList::KuaiDiDanList(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("快递单历史记录表"));
    buildControls();
    resize(960, 560);
    Form_Load();
}

void KuaiDiDanList::buildControls() {
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(0, 0, 960, 72);

    Label1_0 = new QLabel(QStringLiteral("日期"), Frame1);
    Label1_0->setObjectName(QStringLiteral("Label1_0"));
    Label1_0->setGeometry(10, 10, 34, 24);
    auto *zhi = new QLabel(QStringLiteral("至"), Frame1);
    zhi->setGeometry(166, 10, 20, 24);
    for (int i = 0; i < 2; ++i) {
        auto *d = new QDateEdit(Frame1);
        d->setObjectName(QStringLiteral("DateTimePicker1_%1").arg(i));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setGeometry(i == 0 ? 44 : 186, 10, 116, 24);
        DateTimePicker1[size_t(i)] = d;
    }
    Label1_2 = new QLabel(QStringLiteral("查找："), Frame1);
    Label1_2->setObjectName(QStringLiteral("Label1_2"));
    Label1_2->setGeometry(316, 10, 44, 24);
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(360, 10, 340, 24);
    Text1->installEventFilter(this);
    connect(Text1, &QLineEdit::returnPressed, this, [this] { Command1_Click(3); });

    const char *captions[7] = {"新增", "修改", "删除", "查询", "设置界面", "录单号", "导出EXCEL"};
    int x = 10;
    for (int i = 0; i < 7; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]), Frame1);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Enter in the keyword box searches; it must not press a button.
        b->setAutoDefault(false);
        const int w = i == 6 ? 88 : 72;
        b->setGeometry(x, 40, w, 26);
        x += w + 6;
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[size_t(i)] = b;
    }
    Label2 = new QLabel(Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(x + 10, 40, 160, 26);
    setTextColor(Label2, kBlue);

    Grid1 = new platform::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    connect(Grid1, &platform::Grid::cellDoubleClicked, this, [this](int col, int row) {
        if (row < 1 || row > Grid1->dataRowCnt())
            return;
        Grid1->setActiveCell(qMax(1, col), row);
        Command1_Click(1);
    });
    connect(Grid1, &platform::Grid::colWidthChanged, this, [this](int) { storeColumns(); });
    connect(Grid1, &platform::Grid::beforeColMove, this, &KuaiDiDanList::Grid1_BeforeColMove);
    connect(Grid1, &platform::Grid::cellMousePressed, this, [this](int, int, int) { m_colMoved = false; });
    connect(Grid1, &platform::Grid::cellMouseReleased, this, [this](int, int, int) {
        if (m_colMoved)
            storeColumns();
    });
}

void KuaiDiDanList::Form_Load() {
    Text1->setText(kPrompt);
    setTextColor(Text1, kBlue);
    const QDate today = QDate::currentDate();
    DateTimePicker1[0]->setDate(defaultFrom(today));
    DateTimePicker1[1]->setDate(today);

    Grid1->setRowSelectMode(true);
    Grid1->setUserColMove(true);
    Grid1->setRowHeight(-1, 15);
    Grid1->setRowHeight(0, 17);

    // The first list goes by the date a row was made; later searches by its
    // last change, which history rows hold equal.
    m_sql.clear();
    jiazai(QStringLiteral(" AND ( 开单日期 >= ? AND 开单日期 <= ? )"),
           {dateText(DateTimePicker1[0]->date()), dateText(DateTimePicker1[1]->date())});
}

void KuaiDiDanList::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    if (isMinimized())
        return;
    const QRect inner = contentsRect();
    Frame1->setGeometry(Frame1->x(), Frame1->y(), qMax(0, inner.right() + 1 - Frame1->x()), Frame1->height());
    const int top = Frame1->y() + Frame1->height();
    Grid1->setGeometry(Frame1->x(), top, qMax(0, inner.right() + 1 - Frame1->x()), qMax(0, inner.bottom() + 1 - top));
}

bool KuaiDiDanList::eventFilter(QObject *watched, QEvent *e) {
    if (watched == Text1) {
        if (e->type() == QEvent::FocusIn && Text1->text() == kPrompt) {
            Text1->clear();
            setTextColor(Text1, kBlack);
        } else if (e->type() == QEvent::FocusOut && Text1->text().isEmpty()) {
            Text1->setText(kPrompt);
            setTextColor(Text1, kBlue);
        }
    }
    return QDialog::eventFilter(watched, e);
}

void KuaiDiDanList::jiazai(const QString &where, const QVariantList &params) {
    setWindowTitle(QStringLiteral("快递单历史记录"));
    QString select = mdl_fpspead7::get_ColSQL(kName, Grid1, colSource());
    if (select.isEmpty())
        select = fixedSelect();
    const QString rest = QStringLiteral(" FROM ") + kTable + QStringLiteral(" WHERE 1=1") + where +
                         QStringLiteral(" order by 序号 desc");
    m_sql = select + rest;
    m_where = where;
    m_params = params;
    try {
        // Each row's key and print stamp come along, whatever columns the
        // list shows, and are kept apart from what the grid shows; so do the
        // template a reopening needs and what names the waybill to the clerk.
        const core::RowKind &kind = rowKind();
        const QStringList kept = QStringList{kind.key} + kind.identity + loadedNames();
        const int named = int(kept.size());
        platform::RecordSet rs =
            MainModule::db().query(select + QStringLiteral(",") + kept.join(QLatin1Char(',')) + rest, m_params);
        platform::RecordSet loaded;
        loaded.columns = kept;
        loaded.rows.reserve(rs.rows.size());
        for (auto &row : rs.rows) {
            loaded.rows.emplace_back(std::make_move_iterator(row.end() - named), std::make_move_iterator(row.end()));
            row.resize(row.size() - size_t(named));
        }
        rs.columns.resize(rs.columns.size() - named);
        Grid1->setDataSource(std::move(rs));
        m_loaded = std::move(loaded);
        Label2->setText(QString::number(Grid1->dataRowCnt()) + QStringLiteral("条单据"));
        setTextColor(Label2, kBlue);
    } catch (const platform::DbError &e) {
        // The list stays as it was; the reason goes to the error log only.
        Mod_log::write_Log(kName, QStringLiteral("jiazai"), e.description());
    }
    mdl_fpspead7::set_SpreadStyle(Grid1);
    mdl_fpspead7::apply_ColSet(kName, Grid1, colSource());
}

QString KuaiDiDanList::Get_ZD_by_XSMC(const QString &XianShiMC) {
    QString field = XianShiMC;
    if (XianShiMC == QStringLiteral("流水号"))
        field = QStringLiteral("序号");
    else if (XianShiMC == QStringLiteral("寄件人"))
        field = QStringLiteral("寄件人姓名");
    else if (XianShiMC == QStringLiteral("收件人"))
        field = QStringLiteral("收件人姓名");
    else if (XianShiMC == QStringLiteral("打印时间"))
        field = printTimeExpr();
    return MainModule::clean_SqlStr_bound(field);
}

int KuaiDiDanList::currentRow() const {
    if (Grid1->dataRowCnt() == 0)
        return 0;
    const int row = Grid1->activeRow();
    return row >= 1 && row <= Grid1->dataRowCnt() ? row : 1;
}

void KuaiDiDanList::Command1_Click(int index) {
    switch (index) {
    case 0: { // 新增
        std::optional<QString> mbmc;
        try {
            mbmc = templatestore::defaultTemplate();
        } catch (const platform::DbError &e) {
            Mod_log::write_Log(kName, QStringLiteral("Command1_Click"), e.description());
            return;
        }
        if (mbmc)
            (new KuaiDiDan)->jk2(this, *mbmc);
        else
            templatestore::askForDefaultTemplate();
        return;
    }
    case 1: { // 修改
        const int row = currentRow();
        const std::optional<core::LoadedRow> loaded = loadedRow(row);
        if (!loaded)
            return;
        const QString mbmc = m_loaded.text(Grid1->recordOfRow(row), QStringLiteral("模板名称"));
        try {
            // The waybill the row showed, not one another program printed
            // since under its key.
            if (!core::rowStands(MainModule::db(), rowKind(), *loaded)) {
                core::showGone(rowKind());
                reloadList();
                return;
            }
            // A deleted template leaves nothing to lay the waybill over: one
            // message instead of an empty window.
            if (!templatestore::templateExists(mbmc)) {
                templatestore::showTemplateMissing(mbmc);
                return;
            }
        } catch (const platform::DbError &e) {
            Mod_log::write_Log(kName, QStringLiteral("Command1_Click"), e.description());
            return;
        }
        (new KuaiDiDan)->jk1(this, QString::number(loaded->key), mbmc);
        return;
    }
    case 2: // 删除
        if (currentRow() == 0)
            return;
        // Named: after a reload the first row may be another waybill than
        // the clerk last looked at.
        if (platform::msgbox(QStringLiteral("确实要删除此单“%1”吗？删除后将不能恢复！").arg(waybillName(currentRow())),
                             MsgIcon::Information, MsgButtons::YesNo, QStringLiteral("提示")) != MsgResult::Yes)
            return;
        if (del()) {
            platform::msgbox(QStringLiteral("删除成功"));
            ChaXun();
        }
        return;
    case 3:
        ChaXun();
        return;
    case 4: { // 设置界面
        KuaiDiDanColSet w(this);
        w.jk1(this, Grid1->objectName());
        return;
    }
    case 5: { // 录单号
        if (currentRow() == 0)
            return;
        KuaiDiDanDanHao w(this);
        w.jk2(this, this);
        // What the window stored (or found gone) shows in the list.
        if (w.listChanged())
            reloadList();
        return;
    }
    case 6: // 导出EXCEL
        if (exportEXCEL(kExportName))
            platform::msgbox(QStringLiteral("操作成功！"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("成功"));
        return;
    default:
        return;
    }
}

// Whether most of the history lies in the period: a keyword search then reads
// the table straight through in key order, which is faster than visiting
// most rows through the date index and sorting them afterwards.
static bool periodIsWide(const QString &from, const QString &to) {
    try {
        auto &db = MainModule::db();
        // Counted in the date index alone; the largest key stands for the table's size.
        const qint64 inPeriod =
            db.scalar(QStringLiteral("select count(*) from KD_业务_快递_开单_OK where 最后修改日期 >= ? AND 最后修改日期 <= ?"),
                      {from, to})
                .toLongLong();
        const qint64 all = db.scalar(QStringLiteral("select max(序号) from KD_业务_快递_开单_OK")).toLongLong();
        return inPeriod * 4 > all;
    } catch (const platform::DbError &) {
        return false;
    }
}

// The first `limit` rows of the period in the date index: how many, and
// their smallest and largest keys. Fewer than `limit` rows are the whole
// period; reading them costs far less than reading as many rows by key.
struct PeriodKeys {
    qint64 rows = 0, first = 0, last = 0;
};
static std::optional<PeriodKeys> periodKeys(const QString &from, const QString &to, qint64 limit) {
    try {
        const platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("select count(*), min(k), max(k) from (select 序号 as k from KD_业务_快递_开单_OK where "
                           "最后修改日期 >= ? AND 最后修改日期 <= ? limit ?)"),
            {from, to, limit});
        if (rs.rows.empty())
            return std::nullopt;
        const auto &r = rs.rows.front();
        return PeriodKeys{r[0].toLongLong(), r[1].toLongLong(), r[2].toLongLong()};
    } catch (const platform::DbError &) {
        return std::nullopt;
    }
}

// The period's rows counted in the date index for each row the keyword index
// names, at most: a row read by key costs about a page, an entry of the date
// index a small part of one.
static constexpr qint64 kPeriodEntriesPerKey = 16;
// More rows named by the keyword index than this are not written into the
// statement: the period is read instead.
static constexpr size_t kMostCandidates = 50000;

void KuaiDiDanList::ChaXun() {
    Grid1->hide();
    const QString from = dateText(DateTimePicker1[0]->date()), to = dateText(DateTimePicker1[1]->date());
    QVariantList params{from, to};
    const QString keyword = MainModule::clean_SqlStr_bound(Text1->text());
    const bool search = keyword != kPrompt && !keyword.isEmpty();
    // A search reads either the rows the keyword index names, by key, or the
    // period's rows, whichever are fewer.
    QString rows;
    bool wide = false;
    if (search) {
        std::optional<std::vector<qint64>> keys;
        try {
            keys = core::historysearch::candidateKeys(MainModule::db(), keyword);
        } catch (const platform::DbError &e) {
            // Without the index (a database not yet upgraded) the period is read.
            Mod_log::write_Log(kName, QStringLiteral("ChaXun"), e.description());
        }
        if (keys && keys->size() <= kMostCandidates) {
            const qint64 limit = qMax<qint64>(1, qint64(keys->size()) * kPeriodEntriesPerKey);
            if (const auto period = periodKeys(from, to, limit)) {
                // The whole period counted: only keys between its first and
                // last can be in it.
                if (period->rows < limit)
                    std::erase_if(*keys, [&](qint64 k) { return k < period->first || k > period->last; });
                if (qint64(keys->size()) <= period->rows)
                    rows = core::historysearch::keyList(*keys);
            }
        }
        if (rows.isEmpty())
            wide = periodIsWide(from, to);
    }
    // A unary + keeps the date index out of the plan.
    const QString date = !rows.isEmpty() || wide ? QStringLiteral("+最后修改日期") : QStringLiteral("最后修改日期");
    QString where = QStringLiteral(" AND ( %1 >= ? AND %1 <= ? )").arg(date);
    if (search) {
        if (!rows.isEmpty())
            where += QStringLiteral(" AND ") + rows;
        // The keyword is a value, looked for as text: quotes, "%" and "_" included.
        where += QStringLiteral(" AND ") + platform::likeAnyColumn(searchFields(), keyword, params);
    }
    jiazai(where, params);
    Grid1->show();
}

std::optional<core::LoadedRow> KuaiDiDanList::loadedRow(int row) const {
    return core::loadedRow(m_loaded, Grid1->recordOfRow(row), rowKind());
}

const QStringList &KuaiDiDanList::loadedNames() {
    static const QStringList names{QStringLiteral("模板名称"), QStringLiteral("收件人姓名"), QStringLiteral("快递单号")};
    return names;
}

QString KuaiDiDanList::waybillName(int row) const {
    const int record = Grid1->recordOfRow(row);
    const std::optional<core::LoadedRow> loaded = loadedRow(row);
    if (record < 0 || !loaded)
        return QString();
    const QString recipient = m_loaded.text(record, QStringLiteral("收件人姓名")).trimmed();
    const QString number = m_loaded.text(record, QStringLiteral("快递单号")).trimmed();
    const QString which = number.isEmpty() ? QStringLiteral("流水号：%1").arg(loaded->key)
                                           : QStringLiteral("快递单号：%1").arg(number);
    return recipient.isEmpty() ? which : recipient + QStringLiteral("，") + which;
}

void KuaiDiDanList::reloadList() {
    const std::optional<core::LoadedRow> current = loadedRow(Grid1->activeRow());
    const int col = Grid1->activeCol();
    jiazai(m_where, m_params);
    Grid1->setCurrentIndex(QModelIndex());
    if (!current)
        return;
    // Only the same waybill keeps the highlight: a row another program
    // printed since under its key is another one.
    for (int r = 1; r <= Grid1->dataRowCnt(); ++r) {
        if (const auto row = loadedRow(r); row && row->key == current->key && row->identity == current->identity) {
            Grid1->setActiveCell(qMax(1, col), r);
            return;
        }
    }
}

bool KuaiDiDanList::del() {
    const int row = currentRow();
    if (row == 0)
        return false;
    try {
        const std::optional<core::LoadedRow> loaded = loadedRow(row);
        if (!loaded)
            throw platform::DbError(QStringLiteral("列表中没有这一行的流水号"));
        if (!core::deleteLoaded(MainModule::db(), rowKind(), *loaded)) {
            core::showGone(rowKind());
            ChaXun();
            return false;
        }
    } catch (const platform::DbError &e) {
        core::showError(kName, QStringLiteral("del"), e.description());
        return false;
    }
    return true;
}

bool KuaiDiDanList::exportEXCEL(const QString &fileName) { return core::exportEXCEL(kName, *Grid1, fileName); }

void KuaiDiDanList::Grid1_BeforeColMove(int col, int toCol, bool *cancel) {
    Q_UNUSED(toCol);
    if (col == 1) {
        *cancel = true;
        m_colMoved = false;
        return;
    }
    m_colMoved = true;
    // A header drag ends outside the cells, where no release reaches the
    // grid: store once the move is done.
    QTimer::singleShot(0, this, [this] {
        if (m_colMoved)
            storeColumns();
    });
}

void KuaiDiDanList::storeColumns() {
    m_colMoved = false;
    mdl_fpspead7::save_ColSet(this, Grid1);
}
