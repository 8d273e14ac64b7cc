// The report engine's cost per job: one waybill-sized layout with one row,
// built and written as a PDF file, as every single print or batch step does.
#include "bench/benchenv.h"
#include "platform/fonts.h"
#include "platform/report/layoutio.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace platform::report;

// Lays ten field controls out in two columns of five rows. For i = 7 the code gives x = 1 + 1 * 11
// = 12 and y = 1 + 3 * 1.5 = 5.5. The field names are the column names of oneRow(), so the two
// lists must change together.
QByteArray waybillLayout() {
    QByteArray controls;
    const char *fields[] = {"寄件人姓名", "寄件人电话", "寄件人地址", "收件人姓名", "收件人电话", "收件人地址",
                            "内容", "数量", "代收金额", "大头笔"};
    int i = 0;
    for (const char *f : fields) {
        // The separating comma goes before every control but the first, which keeps the JSON array
        // valid.
        controls += QStringLiteral(R"(%1{"type":"field","field":"%2","x":%3,"y":%4,"width":8,"height":0.7,"wordWrap":true})")
                        .arg(i ? QStringLiteral(",") : QString(), QString::fromUtf8(f))
                        .arg(1 + (i % 2) * 11)
                        .arg(1 + (i / 2) * 1.5)
                        .toUtf8();
        ++i;
    }
    return R"({"format":"molu-report","version":1,"page":{"width":23,"height":12.7},
              "detail":{"height":12.7,"controls":[)" + controls + "]}}";
}

// The values stand in the order of the columns; a new column needs its value at the same place in
// the row.
platform::RecordSet oneRow() {
    platform::RecordSet rs;
    rs.columns = {QStringLiteral("寄件人姓名"), QStringLiteral("寄件人电话"), QStringLiteral("寄件人地址"),
                  QStringLiteral("收件人姓名"), QStringLiteral("收件人电话"), QStringLiteral("收件人地址"),
                  QStringLiteral("内容"), QStringLiteral("数量"), QStringLiteral("代收金额"), QStringLiteral("大头笔")};
    rs.rows.push_back({QStringLiteral("王小明"), QStringLiteral("021-55556666"), QStringLiteral("上海市浦东新区世纪大道100号"),
                       QStringLiteral("张三丰"), QStringLiteral("13800000000"), QStringLiteral("湖北省十堰市武当山特区紫霄宫"),
                       QStringLiteral("文件"), QStringLiteral("1"), QStringLiteral("100.00"), QStringLiteral("湖北 十堰")});
    return rs;
}

// The layout file is written once, outside the timed loop; loading it, setting the rows and
// exporting are timed together. Every pass writes to the same PDF path in the temporary folder.
void BM_OneWaybillToPdf(benchmark::State &state) {
    QTemporaryDir dir;
    const QString layout = QDir(dir.path()).filePath(QStringLiteral("模板"));
    QFile f(layout);
    f.open(QIODevice::WriteOnly);
    f.write(waybillLayout());
    // Closing flushes the buffered bytes, so loadFromFile() finds the whole layout on disk.
    f.close();
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("out.pdf"));
    const platform::RecordSet rows = oneRow();
    for (auto _ : state) {
        Report r; // a new report object per job, as the windows make them
        r.loadFromFile(layout);
        r.setRecordSet(rows);
        benchmark::DoNotOptimize(r.exportPdf(pdf));
    }
}
BENCHMARK(BM_OneWaybillToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
