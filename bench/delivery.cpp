// Delivery notes: proposing the next number with 100,000 stored notes (all of
// the current series, and spread over 100 months), and saving a 100-line note.
#include "bench/benchenv.h"
#include "core/dates.h"
#include "core/mainmodule.h"
#include "delivery/songhuodanmodel.h"
#include "platform/db.h"
#include "platform/seams.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int kNotes = 100000;
const QDate kToday(2027, 3, 5);

struct Program : bench::ProgramFolder {
    // Set to the day from which fill() derives its months, so the current series is 202703 on
    // whatever day the benchmark runs.
    core::dates::FixedClock clock{QDateTime(kToday, QTime(9, 0))};
    Program() {
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
        MainModule::CaoZuoYuan_MC = QStringLiteral("系统管理员");
        // Any box would wait for an answer: count them instead.
        platform::setMsgBoxAnswerer([](const platform::MsgBoxCall &) { return platform::MsgResult::No; });
    }
    // kNotes notes: in the current month only, or 1,000 in each of 100 months.
    void fill(bool oneSeries) {
        auto &db = MainModule::db();
        platform::Transaction t(db);
        // Both arguments share one database, so the notes of the previous fill must go before the
        // new ones are written.
        db.exec(QStringLiteral("delete from T_开单_主信息"));
        for (int i = 1; i <= kNotes; ++i) {
            // The pair of month and running number stays unique. In one series the notes run from
            // 202703-001 to 202703-100000, as the width of 3 only pads. Spread out, i = 1 gives
            // 202702-001, i = 100 gives 202703-002 and i = 101 gives 202702-002, so the current
            // month ends at 1001 and the others at 1000.
            const QDate month = oneSeries ? kToday : kToday.addMonths(-(i % 100));
            const int running = oneSeries ? i : i / 100 + 1;
            db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态) values (?, '甲', '未打印')"),
                    {month.toString(QStringLiteral("yyyyMM")) + QStringLiteral("-%1").arg(running, 3, 10, QChar('0'))});
        }
        t.commit();
    }
};

Program &program() {
    static Program p;
    return p;
}

void BM_ProposeNumber(benchmark::State &state) {
    // Filling stays outside the timed loop, but is repeated each time the library calls this
    // function to settle the iteration count.
    program().fill(state.range(0) == 1);
    delivery::SongHuoDanModel note;
    QString n;
    for (auto _ : state)
        n = note.getDanHao2();
    state.SetLabel(n.toStdString());
}
BENCHMARK(BM_ProposeNumber)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SaveHundredLines(benchmark::State &state) {
    // No fill here: after BM_ProposeNumber the notes are saved beside its 100,000, while a run
    // filtered to this benchmark starts from the fresh database.
    program();
    delivery::SongHuoDanModel note;
    note.Form_Load();
    for (auto _ : state) {
        state.PauseTiming();
        note.new_DanJu();
        note.init_Grid();
        note.Text1[1] = QStringLiteral("甲");
        note.MS1.setRows(106);
        for (int r = 1; r <= 100; ++r) {
            // jsJinE() and czDB_Temp() take no row number, so the current row is set before they
            // are called.
            note.MS1.row = r;
            note.MS1.setText(r, 1, QStringLiteral("P%1").arg(r));
            note.MS1.setText(r, 2, QStringLiteral("产品%1").arg(r));
            note.MS1.setText(r, 4, QStringLiteral("个"));
            note.MS1.setText(r, 5, QString::number(r));
            note.MS1.setText(r, 6, QStringLiteral("2.50"));
            note.jsJinE();
            note.czDB_Temp();
        }
        note.TongJiJinE();
        state.ResumeTiming();
        // Ends the whole process, so a failed save can never be reported as a fast one.
        if (!note.saveDanJu(note.Text1[0]))
            std::abort();
    }
    // Read back from the database for the last note saved, after the timing is over.
    state.counters["lines"] = double(MainModule::db().scalar(
        QStringLiteral("select count(*) from T_开单_明细 where 送货单号 = ?"), {note.Text1[0]}).toLongLong());
}
BENCHMARK(BM_SaveHundredLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
