// Routing marks per second on the shipped region tables.
#include "bench/benchenv.h"
#include "core/dbsetup.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/settings.h"
#include "platform/db.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// A program folder with a fresh database and the shared connection open.
struct Program : bench::ProgramFolder {
    QStringList addresses;

    Program() {
        buildAddresses();
    }

    // Addresses of every kind the search meets: full, without the province,
    // without the city, municipalities and texts that name nothing.
    void buildAddresses() {
        platform::Database &db = MainModule::db();
        platform::RecordSet rs = db.query(QStringLiteral(
            "select p.名称 as 省, c.名称 as 市, d.名称 as 区 from base_区县 d "
            "join base_城市 c on c.cityID = d.father join base_省份 p on p.provinceID = c.father order by d.rowid"));
        const QStringList streets = {QStringLiteral("中山路18号"), QStringLiteral("人民大道200号3幢"),
                                     QStringLiteral("解放西路5号"), QStringLiteral("建设街道幸福小区12-301")};
        for (int i = 0; i < rs.size(); ++i) {
            const QString p = rs.text(i, QStringLiteral("省")), c = rs.text(i, QStringLiteral("市")),
                          d = rs.text(i, QStringLiteral("区")), s = streets[i % streets.size()];
            switch (i % 5) {
            case 0: addresses << p + c + d + s; break;
            case 1: addresses << c + d + s; break;
            case 2: addresses << p + d + s; break;
            case 3: addresses << QStringLiteral("张三 13800138000 ") + p + c + d + s; break;
            default: addresses << s; break;
            }
        }
    }
};

Program &program() {
    static Program p;
    return p;
}

} // namespace

// Through the shared connection, as the waybill window calls it (the region
// rows stay in memory; each call checks that they did not change).
static void BM_DaTouBi(benchmark::State &state) {
    const QStringList &addresses = program().addresses;
    const QString mode = QStringLiteral("省市区");
    qint64 n = 0;
    for (auto _ : state) {
        QString mark = my_mod::get_DaTouBi(addresses[n % addresses.size()], mode);
        benchmark::DoNotOptimize(mark);
        ++n;
    }
    state.SetItemsProcessed(n);
    state.SetLabel("items = addresses");
}
BENCHMARK(BM_DaTouBi);

// The search alone over rows already in memory.
static void BM_DaTouBiRegionSet(benchmark::State &state) {
    const QStringList &addresses = program().addresses;
    const my_mod::RegionSet regions = my_mod::RegionSet::load(MainModule::db());
    const QString mode = QStringLiteral("省市区");
    qint64 n = 0;
    for (auto _ : state) {
        QString mark = my_mod::get_DaTouBi(addresses[n % addresses.size()], mode, regions);
        benchmark::DoNotOptimize(mark);
        ++n;
    }
    state.SetItemsProcessed(n);
    state.SetLabel("items = addresses");
}
BENCHMARK(BM_DaTouBiRegionSet);

BENCHMARK_MAIN();
