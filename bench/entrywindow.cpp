// Delivery-note entry window: one keystroke in the product-name column with
// 10,000 products (the drop-down reloaded, bound and shown), for a name that
// narrows the list and for the first letter that matches most of it.
#include "bench/benchenv.h"
#include "core/mainmodule.h"
#include "delivery/songhuodan2.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Program : bench::ProgramFolder {
    std::unique_ptr<delivery::SongHuoDan2> w;
    Program() {
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
        platform::setMsgBoxAnswerer([](const platform::MsgBoxCall &) { return platform::MsgResult::No; });
        auto &db = MainModule::db();
        platform::Transaction t(db);
        for (int i = 1; i <= 10000; ++i)
            db.exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称, 规格, 拼音码, 单位, 单价) "
                                   "values (?, ?, ?, ?, '个', 5)"),
                    {QStringLiteral("P%1").arg(i, 5, 10, QChar('0')), QStringLiteral("产品%1号").arg(i),
                     QStringLiteral("规格%1").arg(i % 97), QStringLiteral("cp%1h").arg(i)});
        t.commit();
        w = std::make_unique<delivery::SongHuoDan2>();
        w->show();
        w->enterCell(1, delivery::LineGrid::ChanPinMingCheng);
    }
};

// Made on first use; ended before the application (its window with it).
std::unique_ptr<Program> g_program;
Program &program() {
    if (!g_program)
        g_program = std::make_unique<Program>();
    return *g_program;
}

// Alternates between two texts so every iteration is a change.
void BM_KeystrokeInProductName(benchmark::State &state, const char *a, const char *b) {
    auto &p = program();
    bool first = true;
    for (auto _ : state) {
        p.w->Text3->setText(QString::fromUtf8(first ? a : b));
        first = !first;
    }
    state.SetLabel(std::to_string(p.w->Grid1->maxRows()) + " listed");
}
BENCHMARK_CAPTURE(BM_KeystrokeInProductName, narrow, "cp12", "cp123")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokeInProductName, wide, "c", "p")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return bench::runQtBenchmarks(argc, argv, [] { g_program.reset(); });
}
