// The printed-waybill history at 200,000 rows printed over two years:
// opening the window on its default period (first paint included), keyword
// searches on a freshly opened connection and on a warm one, and the export
// of a 50,000-row list; and adding one more row to it.
#include "bench/benchenv.h"
#include "core/dbsetup.h"
#include "core/historysearch.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"
#include "waybill/kuaididanlist.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int kRows = 200000;
constexpr int kDays = 730;

// History row i of the two years up to today (rows past kRows: today).
void insertRow(platform::Database &db, int i, const QDate &today) {
    const QStringList sur = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    const QStringList giv = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛"};
    const QStringList city = {"杭州市", "宁波市", "温州市", "绍兴市", "湖州市", "嘉兴市", "金华市"};
    const QStringList muBan = {"圆通", "中通", "申通", "韵达", "顺丰", "邮政EMS"};
    // Oldest first: the keys grow with the print date, as printing adds them.
    const QString d = today.addDays(-qint64(qMax(0, kRows - i)) * kDays / kRows).toString(QStringLiteral("yyyy-MM-dd"));
    const QString tm = QStringLiteral("%1:%2:%3").arg(8 + i % 10, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')).arg(i * 7 % 60, 2, 10, QChar('0'));
    const QString name = sur[i % 10] + giv[(i / 10) % 14] + giv[(i / 140) % 14];
    // Written as a print end writes a history row.
    static const QString insert = core::historysearch::insertStatement(QString::fromUtf8(
        "序号,模板名称,开单日期,开单时间,最后修改日期,最后修改时间,寄件人姓名,寄件人手机,寄件人地址,收件人公司名称,"
        "收件人姓名,收件人手机,收件人电话,收件人邮编,收件人地址,收件人省份,收件人城市,收件人区县,收件人备注,内容,"
        "数量,代收金额,快递单号,大头笔,单据状态").split(QLatin1Char(',')));
    db.exec(insert,
            {i, muBan[i % 6], d, tm, d, tm, QStringLiteral("王小明"), QStringLiteral("13800000000"),
             QStringLiteral("上海市浦东新区世纪大道100号"), QStringLiteral("公司%1贸易有限公司").arg(i % 977), name,
             QStringLiteral("139%1").arg(qint64(i) * 7919 % 100000000, 8, 10, QChar('0')),
             QStringLiteral("0571-%1").arg(qint64(i) * 104729 % 10000000, 7, 10, QChar('0')),
             QStringLiteral("3%1").arg(i % 100000, 5, 10, QChar('0')),
             QStringLiteral("%1西湖区文三路%2号").arg(city[i % 7]).arg(i), QStringLiteral("浙江省"), city[i % 7],
             QStringLiteral("西湖区"), QString(), QStringLiteral("文件"), QStringLiteral("1"), QStringLiteral("0.00"),
             QStringLiteral("%1").arg(qint64(i) * 48271 % 1000000000000LL, 12, 10, QChar('0')),
             QStringLiteral("浙江 %1").arg(city[i % 7]), QStringLiteral("已打印")});
}

struct Program : bench::ProgramFolder {
    QDate today = QDate::currentDate();
    Program() {
        auto &db = MainModule::db();
        platform::Transaction t(db);
        for (int i = 1; i <= kRows; ++i)
            insertRow(db, i, today);
        t.commit();
        // The keyword index takes the rows in, as the start-up window does.
        while (core::historysearch::catchUp(db, core::historysearch::kStartUpStep) > 0) {
        }
        platform::setMsgBoxAnswerer([](const platform::MsgBoxCall &) { return platform::MsgResult::Ok; });
    }
    // Drops the connection and its page cache, as a new start of the program does.
    void reopen() {
        MainModule::conn.reset();
        if (!MainModule::conn_access())
            std::abort();
    }
};

Program &program() {
    static Program p;
    return p;
}

void BM_OpenOnTheDefaultPeriod(benchmark::State &state) {
    program();
    int rows = 0;
    for (auto _ : state) {
        KuaiDiDanList w;
        w.show();
        QApplication::processEvents(); // first paint: only the visible cells are read
        rows = w.Grid1->dataRowCnt();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenOnTheDefaultPeriod)->Unit(benchmark::kMillisecond);

// Keyword searches over the default period; range(0) 1 reopens the
// connection before each search (cold), 0 keeps it (warm).
void BM_KeywordSearch(benchmark::State &state) {
    Program &p = program();
    const bool cold = state.range(0) == 1;
    const QString keyword = state.range(1) == 0 ? QStringLiteral("0571-12") : QStringLiteral("张伟");
    KuaiDiDanList w;
    w.Text1->setText(keyword);
    int rows = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            p.reopen();
            state.ResumeTiming();
        }
        w.ChaXun();
        rows = w.Grid1->dataRowCnt();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_KeywordSearch)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

// The same search over the whole history (a two-year period).
void BM_KeywordSearchWholeHistory(benchmark::State &state) {
    Program &p = program();
    KuaiDiDanList w;
    w.DateTimePicker1[0]->setDate(p.today.addDays(-kDays - 1));
    w.Text1->setText(QStringLiteral("0571-12"));
    int rows = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            p.reopen();
            state.ResumeTiming();
        }
        w.ChaXun();
        rows = w.Grid1->dataRowCnt();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_KeywordSearchWholeHistory)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One print end's history row added to the long history in its own
// transaction, as a print end writes it, and the print end's share of
// taking the rows into the keyword index.
void BM_HistoryRowIntoLongHistory(benchmark::State &state) {
    Program &p = program();
    auto &db = MainModule::db();
    int key = kRows;
    for (auto _ : state) {
        platform::Transaction t(db);
        insertRow(db, ++key, p.today);
        t.commit();
        core::historysearch::keepUp(db);
    }
    // The other measurements keep their 200,000 rows.
    db.exec(QStringLiteral("delete from KD_业务_快递_开单_OK where 序号 > ?"), {kRows});
    while (core::historysearch::catchUp(db, core::historysearch::kStartUpStep) > 0) {
    }
}
// Enough rows for the print ends' shares of the index to be counted.
BENCHMARK(BM_HistoryRowIntoLongHistory)->Unit(benchmark::kMillisecond)->Iterations(4 * core::historysearch::kKeepUpAt);

// The benchmark's own history of 200,000 rows built in a database of its
// own: range(0) 0 written without the keyword index's triggers, as before
// the index; 1 with them; 2 the rows taken into the index afterwards, in the
// start-up window's steps.
void BM_BuildLongHistory(benchmark::State &state) {
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("db.mdb"));
        core::dbsetup::prepare(path, core::settings::databasePassword());
        platform::Database db;
        db.open(path, core::settings::databasePassword());
        if (state.range(0) != 1)
            for (const char *t : {"KD_历史检索_新增", "KD_历史检索_修改", "KD_历史检索_删除"})
                db.exec(QStringLiteral("drop trigger if exists %1").arg(QString::fromUtf8(t)));
        if (state.range(0) != 2)
            state.ResumeTiming();
        {
            platform::Transaction t(db);
            for (int i = 1; i <= kRows; ++i)
                insertRow(db, i, today);
            t.commit();
        }
        if (state.range(0) == 2) {
            state.ResumeTiming();
            while (core::historysearch::catchUp(db, core::historysearch::kStartUpStep) > 0) {
            }
        }
    }
}
BENCHMARK(BM_BuildLongHistory)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Export50000Rows(benchmark::State &state) {
    Program &p = program();
    KuaiDiDanList w;
    // The newest 50,000 rows: half a year of this history.
    const QDate from = p.today.addDays(-qint64(50000) * kDays / kRows + 1);
    w.DateTimePicker1[0]->setDate(from);
    w.ChaXun();
    const QString file = QDir(p.dir.path()).filePath(QStringLiteral("快递发货记录.xlsx"));
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return file; });
    for (auto _ : state) {
        if (!w.exportEXCEL(QStringLiteral("快递发货记录.xlsx")))
            state.SkipWithError("export failed");
    }
    platform::setFileDialogAnswerer(nullptr);
    state.counters["rows"] = w.Grid1->dataRowCnt();
    state.counters["MB"] = double(QFile(file).size()) / 1e6;
}
BENCHMARK(BM_Export50000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
