// Pinyin initials per second over names as the address books hold them.
#include "core/pinyin.h"

#include <benchmark/benchmark.h>

#include <QStringList>

// The ten names mix pure Chinese, Latin letters, digits and a space, so one iteration is a pass
// over short calls of differing make-up.
static void BM_PinYinMa(benchmark::State &state) {
    const QStringList names = {
        QStringLiteral("张三"),       QStringLiteral("欧阳娜娜"),      QStringLiteral("北京市海淀区中关村大街"),
        QStringLiteral("王小明abc1"), QStringLiteral("鑫淼贸易有限公司"), QStringLiteral("Li Lei 李雷"),
        QStringLiteral("上海浦东新区世纪大道100号"), QStringLiteral("〇一二三"), QStringLiteral("广州天河区体育西路"),
        QStringLiteral("刘德华"),
    };
    qint64 chars = 0;
    for (auto _ : state) {
        for (const QString &n : names) {
            QString code = MainModule::get_PinYinMa(n);
            // Marks the result as used; without it the compiler could drop work whose outcome
            // nobody reads.
            benchmark::DoNotOptimize(code);
            chars += n.size();
        }
    }
    state.SetItemsProcessed(chars);
    state.SetLabel("items = characters");
}
BENCHMARK(BM_PinYinMa);

// One long text: the per-character cost without the per-call overhead.
static void BM_PinYinMaLongText(benchmark::State &state) {
    QString text;
    // Built before the timed loop: 200 copies of 24 characters give 4,800 for each call.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("浙江省杭州市西湖区文三路一号张三李四abc123");
    qint64 chars = 0;
    for (auto _ : state) {
        QString code = MainModule::get_PinYinMa(text);
        benchmark::DoNotOptimize(code);
        chars += text.size();
    }
    // The rate is the counted characters over the measured time, so it can be set beside the short
    // names' rate although the calls differ in length.
    state.SetItemsProcessed(chars);
    state.SetLabel("items = characters");
}
BENCHMARK(BM_PinYinMaLongText);

BENCHMARK_MAIN();
