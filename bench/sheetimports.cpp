// The spreadsheet imports with 10,000 rows of 17 fields: a CSV file read
// into the recipient import's preview and imported into the batch list
// (routing marks included), and xls and xlsx workbooks into the preview.
// The import's longest stretch without the message loop is reported too.
#include "addressbook/kuaididan_xls_daoru.h"
#include "bench/benchenv.h"
#include "platform/codepage.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"
#include "tests/common/sheetwrite.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace {

constexpr int kRows = 10000;
constexpr int kFields = 17;

const char *const kPlaces[][3] = {{"浙江省", "杭州市", "西湖区"}, {"广东省", "广州市", "天河区"},
                                  {"江苏省", "南京市", "鼓楼区"}, {"四川省", "成都市", "武侯区"},
                                  {"北京市", "北京市", "朝阳区"}, {"湖北省", "武汉市", "洪山区"}};

// Makes the 17 values of row i, always the same for the same i. Row 7 takes place 7 % 6 = 1,
// Guangzhou, and mobile 13800000007. No value contains a comma, so the CSV can join them without
// quoting.
QStringList rowOf(int i) {
    const auto &p = kPlaces[i % 6];
    const QString prov = QString::fromUtf8(p[0]), city = QString::fromUtf8(p[1]), dist = QString::fromUtf8(p[2]);
    return {QStringLiteral("KH%1").arg(i),
            QStringLiteral("公司%1").arg(i % 97),
            QStringLiteral("收件人%1").arg(i),
            QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("0571-%1").arg(i, 7, 10, QLatin1Char('0')),
            QStringLiteral("310012"),
            prov + city + dist + QStringLiteral("文三路%1号").arg(i),
            prov,
            city,
            dist,
            QStringLiteral("备注%1").arg(i % 5),
            QStringLiteral("文具"),
            QString::number(i % 9 + 1),
            QString::number(i % 300),
            QString(),
            QString(),
            QStringLiteral("77%1").arg(i, 10, 10, QLatin1Char('0'))};
}

// Writes the same rows as CSV, xls and xlsx, so the three preview timings compare like with like.
// Any write failure aborts.
struct Files : bench::ProgramFolder {
    QString csv, xls, xlsx;
    Files() {
        QByteArray text;
        testenv::SheetRows rows;
        for (int i = 0; i < kRows; ++i) {
            const QStringList r = rowOf(i);
            // The CSV is encoded as GBK with CRLF line ends.
            text += platform::gbk::encode(r.join(QLatin1Char(','))) + "\r\n";
            std::vector<testenv::SheetCell> cells;
            for (const QString &c : r)
                cells.emplace_back(c);
            rows.push_back(cells);
        }
        csv = QDir(dir.path()).filePath(QStringLiteral("orders.csv"));
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            std::abort();
        f.close();
        for (const char *format : {"xls", "xlsx"}) {
            const QString path = QDir(dir.path()).filePath(QStringLiteral("orders.") + QLatin1String(format));
            // An empty result means success; otherwise it isn't empty and the program stops.
            if (!testenv::writeWorkbook(path, QLatin1String(format), {{QStringLiteral("Sheet1"), rows}}).isEmpty())
                std::abort();
            (QLatin1String(format) == QLatin1String("xls") ? xls : xlsx) = path;
        }
        platform::setMsgBoxAnswerer([](const platform::MsgBoxCall &) { return platform::MsgResult::Ok; });
    }
};

Files &files() {
    static Files f;
    return f;
}

// Each pass builds a new window, so its construction is timed together with the reading. The check
// accepts 9,999 rows or more.
void readInto(benchmark::State &state, const QString &path) {
    for (auto _ : state) {
        KuaiDiDan_xls_DaoRu w;
        w.readFile(path);
        if (w.Grid1->maxRows() < kRows - 1)
            state.SkipWithError("rows missing");
    }
}

// files() is evaluated before readInto() starts its loop, so writing the files isn't timed.
void BM_CsvIntoPreview(benchmark::State &state) { readInto(state, files().csv); }
void BM_XlsIntoPreview(benchmark::State &state) { readInto(state, files().xls); }
void BM_XlsxIntoPreview(benchmark::State &state) { readInto(state, files().xlsx); }

// Reads the file once, then times only the import into the batch list. Clearing the table and
// checking the result happen while timing is paused.
void BM_CsvImportAllFields(benchmark::State &state) {
    KuaiDiDan_xls_DaoRu w;
    w.readFile(files().csv);
    // Enters column numbers 1 to 17 for fields 0 to 16, matching the order of rowOf().
    for (int i = 0; i < kFields; ++i)
        w.Combo1[size_t(i)]->setEditText(QString::number(i + 1));
    qint64 longestGapMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each import has to start from an empty table, or the count below would include rows of
        // the pass before.
        MainModule::db().exec(QStringLiteral("delete from KD_批量_收件人"));
        QElapsedTimer gap;
        gap.start();
        QTimer tick;
        // The timer can only fire while events are processed, so the time between two ticks shows
        // how long the import held the message loop. If it runs 80 ms without events, the next
        // tick reads at least 80. restart() returns the elapsed time and begins the next stretch.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, gap.restart());
        });
        tick.start(5);
        state.ResumeTiming();
        if (!w.DaoRuDB2())
            state.SkipWithError("import failed");
        state.PauseTiming();
        tick.stop();
        // Counts the stretch after the last tick too; if no tick came at all, this is the whole
        // import.
        longestGapMs = std::max(longestGapMs, gap.elapsed());
        // All 10,000 rows must be stored with a routing mark that isn't empty.
        if (MainModule::db().scalar(QStringLiteral("select count(*) from KD_批量_收件人 where 大头笔 <> ''")).toInt()
            != kRows)
            state.SkipWithError("routing marks missing");
        state.ResumeTiming();
    }
    // The longest stretch over all passes, since the maximum isn't reset between them.
    state.counters["longest_ms_without_events"] = double(longestGapMs);
}

// Three passes are fixed for each benchmark, instead of letting the library choose a number.
BENCHMARK(BM_CsvIntoPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsIntoPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsxIntoPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvImportAllFields)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
