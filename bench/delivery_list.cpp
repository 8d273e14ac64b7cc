// The delivery-note list opening on 100,000 notes (query, binding, colour rule),
// and a refresh of the open list.
#include "bench/benchenv.h"
#include "core/mainmodule.h"
#include "delivery/songhuodanlist.h"
#include "platform/db.h"
#include "platform/seams.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kNotes = 100000;

struct Program : bench::ProgramFolder {
    Program() {
        // Answers No to a message box, which would otherwise wait for a user.
        platform::setMsgBoxAnswerer([](const platform::MsgBoxCall &) { return platform::MsgResult::No; });
        const char *states[] = {"未打印", "已打印", "已签回", "已收款", "已作废"};
        auto &db = MainModule::db();
        platform::Transaction t(db);
        // Note 7 is 202703-000007 for 客户7 with state 已签回 (7 % 5 = 2). Each of the five states gets
        // 20,000 notes and each of the 500 customers 200, so the colour rule meets all states
        // evenly.
        for (int i = 1; i <= kNotes; ++i)
            db.exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 送货日期, 客户名称, 数量, 金额, 制单时间, 单据状态) "
                                   "values (?, '2027-03-05', ?, 3, '30.00', '2027-03-05 09:00:00', ?)"),
                    {QStringLiteral("202703-%1").arg(i, 6, 10, QChar('0')), QStringLiteral("客户%1").arg(i % 500),
                     QString::fromUtf8(states[i % 5])});
        t.commit();
    }
};

Program &program() {
    static Program p;
    return p;
}

void BM_OpenList(benchmark::State &state) {
    program();
    for (auto _ : state) {
        // The window is built and destroyed inside the loop, so both count towards the time.
        delivery::SongHuoDanList w;
        benchmark::DoNotOptimize(w.rowCount());
    }
}
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Refresh(benchmark::State &state) {
    program();
    // Opened once before the loop, so only the refresh behind button 4 is timed.
    delivery::SongHuoDanList w;
    for (auto _ : state)
        w.Command1_Click(4);
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
