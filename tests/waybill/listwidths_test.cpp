// Every list of the waybill side on a fresh folder, with one row of what its
// columns typically hold: each shown caption and each value shows whole in
// the room the style leaves for text; long free texts (addresses, companies,
// remarks) get room for their first 12 characters.
#include "addressbook/shoujianrenlist.h"
#include "core/colset.h"
#include "core/kuaididancolset.h"
#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "templates/kuaididangeshi.h"
#include "templates/kuaididanmblist.h"
#include "tests/common/testenv.h"
#include "waybill/kuaididan.h"
#include "waybill/kuaididanlist.h"
#include "waybill/piliangdayin.h"
#include "waybill/pilianglist.h"
#include "waybill/tiaozheng.h"

#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTabWidget>
#include <functional>
#include <memory>

namespace {

// Handed to the windows that need a template and stored in rows that name one, so it has to match
// a template row a fresh folder already holds.
const QString kSample = QStringLiteral("通用快递单(样例)");

platform::Database &db() { return MainModule::db(); }

// What a clerk's rows hold, by column.
const QMap<QString, QString> &typical() {
    // Built on the first call and shared after that. The keys carry no 收件人 or 寄件人 prefix; party()
    // adds it. A lookup of a key that is not here yields an empty string, which would pass the
    // width check unnoticed.
    static const QMap<QString, QString> t{
        {"姓名", "欧阳明月"},
        {"手机", "13800138000"},
        {"电话", "0571-88881234"}, // a four-digit area code; the batch list joins it to the mobile
        {"邮编", "100000"},
        {"公司名称", "北京市朝阳区欧阳贸易有限责任公司"},
        {"省份", "黑龙江省"},
        {"城市", "哈尔滨市"},
        {"区县", "朝阳区"},
        {"地址", "北京市朝阳区建国路八十八号现代城五号楼十二层"},
        {"备注", "工作日下午送货请提前电话联系谢谢"},
        {"大头笔", "浙江 杭州 西湖"},
        {"快递单号", "123456789012345"},
        {"内容", "书"},
        {"数量", "1"},
        {"代收金额", "100.00"},
    };
    return t;
}

// The widest three-level routing mark the shipped region rows give: each
// district with its city and province, by their short names.
QString widestMark() {
    // The inner joins drop a district whose city or province row is missing. If one short name
    // were null, the whole joined text would be null, measure zero and never win.
    const platform::RecordSet rs = db().query(
        QStringLiteral("select p.简称 || ' ' || c.简称 || ' ' || d.简称 from base_区县 d "
                       "join base_城市 c on d.father = c.cityID join base_省份 p on c.father = p.provinceID "
                       "where c.名称 not like '%直辖县级行政区划'"));
    // Width is compared in pixels, not characters, because in a proportional font the longest text
    // need not be the widest. With no rows at all the result stays empty.
    const QFontMetrics fm(QApplication::font());
    QString widest;
    for (int r = 0; r < rs.size(); ++r)
        if (fm.horizontalAdvance(rs.rows[size_t(r)][0].toString()) > fm.horizontalAdvance(widest))
            widest = rs.rows[size_t(r)][0].toString();
    return widest;
}

// The values of the recipient (or sender) columns of the waybill tables.
QMap<QString, QString> party(const QString &who) {
    // Keys are the prefix plus the bare column name: 收件人 and 姓名 give 收件人姓名.
    QMap<QString, QString> row;
    for (const char *f : {"姓名", "手机", "电话", "邮编", "公司名称", "省份", "城市", "区县", "地址", "备注"})
        row.insert(who + QString::fromUtf8(f), typical().value(QString::fromUtf8(f)));
    return row;
}

// An address book entry.
QMap<QString, QString> bookRow() {
    // The address book calls its address column 详细地址, so that value is set here and 地址 is left out
    // of the loop below.
    QMap<QString, QString> row{{"编号", "123456"}, {"拼音码", "OYMY"}, {"详细地址", typical()["地址"]}};
    for (const char *f : {"姓名", "手机", "电话", "邮编", "公司名称", "省份", "城市", "区县", "备注"})
        row.insert(QString::fromUtf8(f), typical().value(QString::fromUtf8(f)));
    return row;
}

// Table and column names go into the SQL text as they are, while the values are bound. The row
// must have at least one column, or the statement has empty parentheses and is not valid SQL.
void insert(const QString &table, const QMap<QString, QString> &row) {
    QStringList cols;
    QVariantList vals;
    // Names and values are collected in the same pass, so the n-th placeholder belongs to the n-th
    // column whatever order the map sorts its keys in. Two columns end in "values (?,?)".
    for (auto it = row.begin(); it != row.end(); ++it) {
        cols << it.key();
        vals << it.value();
    }
    db().exec(QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(table, cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
              vals);
}

// One window under test. The caller owns the window that open returns; the grids it adds to the
// list are plain pointers into that window and are valid only while it lives.
struct ListCase {
    const char *name;
    std::function<void()> fill;                                      // the typical row
    std::function<std::unique_ptr<QWidget>(QList<platform::Grid *> &)> open; // the window and its lists
};
// googletest finds this by name and prints the case by its label; otherwise it would dump the
// bytes of the struct.
void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

// The parameter comes in through WithParamInterface because the fixture already has its test base
// class through HomeTest.
class ListWidths : public HomeTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListWidths, CaptionsAndTypicalValuesShowWhole) {
    // The row goes in before the window is made, so a window that loads its list while opening
    // finds it.
    GetParam().fill();
    QList<platform::Grid *> grids;
    std::unique_ptr<QWidget> w = GetParam().open(grids);
    // Widths and fonts are read only after the window is shown and its pending events have run,
    // when layout and style have been applied.
    w->show();
    QApplication::processEvents();
    ASSERT_FALSE(grids.isEmpty());
    // Matched as parts of a caption, so 公司 also covers 公司名称.
    const QStringList capped{"地址", "公司", "单位", "备注"};
    for (platform::Grid *g : grids) {
        SCOPED_TRACE(g->objectName().toStdString());
        // A list on a tab page is looked at as the user sees it: its tab chosen.
        for (QWidget *p = g->parentWidget(); p; p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
                // The tab widget accepts only one of its own pages here, so this relies on the
                // grid itself being the page, not a child of it.
                tabs->setCurrentWidget(g);
                QApplication::processEvents();
            }
        // An empty list would compare empty texts below and pass without having tested anything.
        ASSERT_GE(g->dataRowCnt(), 1);
        QStyle *st = g->style();
        // Qt's item delegate keeps the focus frame margin plus one pixel free on both sides of the
        // text: a margin of 2 costs 2 * (2 + 1) = 6 pixels of the column.
        const int cellRoom = 2 * (st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
        // The header keeps its own margin on both sides, without the extra pixel: a margin of 4
        // costs 8.
        const int headerRoom = 2 * st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g->horizontalHeader());
        const QFontMetrics cells = g->fontMetrics(), header = g->horizontalHeader()->fontMetrics();
        int shown = 0;
        // The grid's own calls count columns from 1 and keep the caption in row 0, with data from
        // row 1. Qt's columnWidth counts from 0, hence col - 1.
        for (int col = 1; col <= g->maxCols(); ++col) {
            if (g->colHidden(col) || g->columnWidth(col - 1) == 0)
                continue; // hidden, or kept out of sight at no width
            ++shown;
            const QString caption = g->text(col, 0);
            SCOPED_TRACE(caption.toStdString());
            const int px = g->columnWidth(col - 1);
            EXPECT_LE(header.horizontalAdvance(caption), px - headerRoom);
            // Under a capped caption only the first 12 characters count: the typical address is
            // cut to 北京市朝阳区建国路八十八. A shorter value stays as it is.
            QString value = g->text(col, 1);
            for (const QString &c : capped)
                if (caption.contains(c))
                    value = value.left(12);
            EXPECT_LE(cells.horizontalAdvance(value), px - cellRoom) << value.toStdString();
        }
        // Catches a grid whose columns are all hidden, for which the loop would check nothing.
        EXPECT_GT(shown, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListWidths,
    ::testing::Values(
        ListCase{"history",
                 [] {
                     // Both parties share one row; their prefixes keep the keys apart, so merging
                     // the second map overwrites nothing from the first.
                     QMap<QString, QString> row = party(QStringLiteral("收件人"));
                     row.insert(party(QStringLiteral("寄件人")));
                     const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
                     row.insert({{"序号", "123456"}, {"模板名称", kSample}, {"快递单号", typical()["快递单号"]},
                                 {"开单日期", today}, {"开单时间", "10:30:00"}, {"最后修改日期", today},
                                 {"最后修改时间", "10:30:00"}, {"大头笔", typical()["大头笔"]}, {"内容", "书"},
                                 {"数量", "1"}, {"代收金额", "100.00"}, {"卡号", "0123"}, {"单据状态", "已打印"}});
                     insert(QStringLiteral("KD_业务_快递_开单_OK"), row);
                 },
                 [](QList<platform::Grid *> &grids) {
                     auto w = std::make_unique<KuaiDiDanList>();
                     grids << w->Grid1;
                     return std::unique_ptr<QWidget>(std::move(w));
                 }},
        ListCase{"batch",
                 [] {
                     QMap<QString, QString> row = party(QStringLiteral("收件人"));
                     // The mark is the widest one the region tables can produce, not the typical
                     // one, so the column is held to its worst case.
                     row.insert({{"序号", "123456"}, {"状态", "未打印"}, {"录入日期", "2026-12-17"}, {"录入时间", "10:30:00"},
                                 {"大头笔", widestMark()}, {"内容", "书"}, {"数量", "1"}, {"代收金额", "100.00"}});
                     insert(QStringLiteral("KD_批量_收件人"), row);
                 },
                 [](QList<platform::Grid *> &grids) {
                     auto w = std::make_unique<KuaiDiDan_PL>();
                     w->setUp(kSample, QStringLiteral("1"));
                     grids << w->Grid1;
                     return std::unique_ptr<QWidget>(std::move(w));
                 }},
        ListCase{"recipients",
                 [] { insert(QStringLiteral("DT_收件人"), bookRow()); },
                 [](QList<platform::Grid *> &grids) {
                     auto w = std::make_unique<ShouJianRenList>();
                     grids << w->Grid1;
                     return std::unique_ptr<QWidget>(std::move(w));
                 }},
        ListCase{"senders",
                 [] { insert(QStringLiteral("DT_发件人"), bookRow()); },
                 [](QList<platform::Grid *> &grids) {
                     auto w = std::make_unique<FaJianRenList>();
                     grids << w->Grid1;
                     return std::unique_ptr<QWidget>(std::move(w));
                 }},
        // The shipped sample template is the typical row of the template lists.
        ListCase{"templates", [] {},
                 [](QList<platform::Grid *> &grids) {
                     auto w = std::make_unique<KuaiDiDanGeShi>();
                     grids << w->Grid1;
                     return std::unique_ptr<QWidget>(std::move(w));
                 }},
        ListCase{"template_picker", [] {},
                 [](QList<platform::Grid *> &grids) {
                     auto w = std::make_unique<KuaiDiDanMBList>();
                     // Both grids are checked separately, so the template has to appear in each of
                     // them.
                     grids << w->Grid2[0] << w->Grid2[1];
                     return std::unique_ptr<QWidget>(std::move(w));
                 }},
        // The column settings of the history list, as 设置界面 shows them.
        ListCase{"column_settings",
                 [] {
                     // A temporary history window writes its column settings and is gone when this
                     // function ends; the settings window later reads what was stored.
                     KuaiDiDanList history;
                     mdl_fpspead7::save_ColSet(&history, history.Grid1);
                 },
                 [](QList<platform::Grid *> &grids) {
                     auto w = std::make_unique<KuaiDiDanColSet>();
                     // The grid is set up before the rows are loaded into it. The window name and
                     // grid name given to jiazai must match those the settings were saved under.
                     w->init_grid();
                     w->jiazai(KuaiDiDanList::kName, QStringLiteral("Grid1"));
                     grids << w->Grid1;
                     return std::unique_ptr<QWidget>(std::move(w));
                 }},
        // The element list of the layout adjustment.
        ListCase{"layout_elements", [] {},
                 [](QList<platform::Grid *> &grids) {
                     auto w = std::make_unique<KuaiDiDan>();
                     // The window gets its template first, then adjustment mode is started, and
                     // only then is the panel's grid taken.
                     w->prepare_jk2(kSample);
                     w->begin_TiaoZheng();
                     grids << w->tiaoZheng->Grid1;
                     return std::unique_ptr<QWidget>(std::move(w));
                 }},
        ListCase{"unprinted_per_template",
                 [] {
                     // The status 未打印 is what makes this row count here; both lists of the window
                     // must show something for it.
                     insert(QStringLiteral("KD_业务_快递_开单"),
                            {{"序号", "1"}, {"模板名称", kSample}, {"单据状态", "未打印"}});
                 },
                 [](QList<platform::Grid *> &grids) {
                     auto w = std::make_unique<PiLiangList>();
                     w->jiazai1(QString());
                     grids << w->Grid1 << w->Grid2;
                     return std::unique_ptr<QWidget>(std::move(w));
                 }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
