// The query window over 200,000 note lines (20,000 notes, 500 customers,
// 2,000 products): each of the ten statistics from the click to the filled
// grid, the delivery-note list's filter query, one customer's statement with
// its subtotal view, and the export of a 20,000-row statement.
#include "bench/benchenv.h"
#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"
#include "reports/chaxuntj.h"
#include "reports/duizhangdan.h"
#include "reports/tongjilist.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int kNotes = 20000;
constexpr int kLinesPerNote = 10;

// Fills the database once for all benchmarks here. The values come from n and l by modulo, so each
// run has the same data and the row counts can be worked out in advance.
struct Program : bench::ProgramFolder {
    Program() {
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
        platform::setMsgBoxAnswerer([](const platform::MsgBoxCall &) { return platform::MsgResult::Ok; });
        auto &db = MainModule::db();
        // One transaction spans all 220,000 inserts, 20,000 notes and 200,000 lines, instead of a
        // commit for each.
        platform::Transaction t(db);
        const QStringList states = {QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("已签回"),
                                    QStringLiteral("已收款"), QStringLiteral("已作废")};
        for (int n = 1; n <= kNotes; ++n) {
            // Padding to six digits makes text order equal number order: note 7 is SH000007. The
            // export benchmark's <= comparison on note numbers depends on it.
            const QString number = QStringLiteral("SH%1").arg(n, 6, 10, QChar('0'));
            // Each customer gets 40 notes. As 500 is a multiple of the five states, all notes of
            // one customer share a state: customer 7 has n % 5 = 2, so none of its notes is
            // voided.
            const int customer = n % 500;
            // The days run from 2024-01-01 to 2025-11-30, inside the period the statement
            // benchmark asks for.
            const QDate day = QDate(2024, 1, 1).addDays(n % 700);
            db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户编号, 客户名称, 送货日期, 制单时间, 制单人, 单据状态, "
                                   "业务员, 送货车号) values (?, ?, ?, ?, ?, '甲', ?, ?, ?)"),
                    {number, QStringLiteral("K%1").arg(customer), QStringLiteral("客户%1").arg(customer),
                     day.toString(Qt::ISODate), day.toString(Qt::ISODate) + QStringLiteral(" 09:00:00"),
                     states[n % states.size()], QStringLiteral("业务员%1").arg(n % 20),
                     QStringLiteral("车%1").arg(n % 30)});
            for (int l = 0; l < kLinesPerNote; ++l) {
                // Note 7 gets products 70 to 79. The numbers repeat every 200 notes, so each
                // product appears on 100 lines.
                const int product = (n * kLinesPerNote + l) % 2000;
                db.exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 数量, 单价, 金额, 成本价, "
                                       "产品类别) values (?, ?, ?, 'M6', ?, '2.5', ?, '1.5', ?)"),
                        {number, QStringLiteral("P%1").arg(product), QStringLiteral("产品%1").arg(product), l + 1,
                         QString::number((l + 1) * 2.5), QStringLiteral("类别%1").arg(product % 40)});
            }
        }
        t.commit();
        // The modal show of the statistics window returns at once.
        platform::setModalAnswerer([](QWidget *) { return 0; });
    }
};

Program &program() {
    static Program p;
    return p;
}

// The argument, 0 to 9, picks the button. click() calls directly connected slots before it
// returns, and the modal answerer keeps a result window from blocking the loop.
void BM_Statistic(benchmark::State &state) {
    program();
    reports::ChaXunTJ w;
    for (auto _ : state)
        w.SSCommand2[int(state.range(0))]->click();
}
BENCHMARK(BM_Statistic)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// Argument 0 leaves the filter boxes as the window sets them, 1 enters a product name first.
// Building the SQL is timed along with running it.
void BM_ListFilter(benchmark::State &state) {
    program();
    reports::ChaXunTJ w;
    if (state.range(0) == 1)
        w.text[5]->setText(QStringLiteral("产品7"));
    int rows = 0;
    for (auto _ : state) {
        const reports::Condition sql = w.get_list_sql();
        rows = MainModule::db().query(sql.where, sql.params).size();
    }
    state.counters["notes"] = rows;
}
BENCHMARK(BM_ListFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The 1=1 and the leading space let callers append further " AND ..." terms. The first placeholder
// takes the voided state, so that value has to come first in the parameter list.
const QString kWhere = QStringLiteral(" WHERE 1=1 AND T_开单_主信息.单据状态 <> ?");

// The window is made anew in each pass, so its construction counts. The period and condition are
// set before the subtotal view is asked for.
void BM_StatementOfOneCustomer(benchmark::State &state) {
    program();
    for (auto _ : state) {
        reports::DuiZhangDan w;
        w.setShiJian(QDate(2024, 1, 1), QDate(2025, 12, 31));
        w.setWhere(kWhere + QStringLiteral(" AND T_开单_主信息.客户名称 = ?"), {QStringLiteral("已作废"), QStringLiteral("客户7")});
        w.fenzu_xiaoji();
        state.counters["rows"] = w.Grid1->maxRows();
    }
}
BENCHMARK(BM_StatementOfOneCustomer)->Unit(benchmark::kMillisecond);

void BM_StatementExport(benchmark::State &state) {
    program();
    reports::DuiZhangDan w;
    // Of the notes up to SH002500, every fifth is voided, which leaves 2,000 notes of ten lines:
    // 20,000 rows. This load is done before timing starts.
    w.setWhere(kWhere + QStringLiteral(" AND T_开单_主信息.送货单号 <= ?"), {QStringLiteral("已作废"), QStringLiteral("SH002500")});
    const QTemporaryDir out;
    const QString file = QDir(out.path()).filePath(QStringLiteral("对账单.xlsx"));
    // Answers the file dialog with the same path every time, so the click runs through without a
    // user.
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return file; });
    for (auto _ : state)
        w.Command1[2]->click();
    state.counters["rows"] = w.Grid1->maxRows();
}
BENCHMARK(BM_StatementExport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
