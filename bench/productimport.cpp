// The product import with a 10,000-row xlsx workbook: the file chosen and
// read into the preview, then every row written (eight fields mapped).
#include "bench/benchenv.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"
#include "sales/daoruexcel.h"
#include "tests/common/sheetwrite.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr int kRows = 10000;

// Building it writes the workbook into the program folder and answers message boxes and file
// dialogs in code, so the import runs without anyone at the screen.
struct Book : bench::ProgramFolder {
    QString path;
    Book() {
        testenv::SheetRows rows;
        // Row 123, for example, is CP000123, 产品名称123, 230ml, 箱, 23.5, 53, 类别3, 备注4.
        for (int i = 0; i < kRows; ++i)
            rows.push_back({QStringLiteral("CP%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("产品名称%1").arg(i),
                            QStringLiteral("%1ml").arg(i % 50 * 10), QStringLiteral("箱"), double(i % 100) + 0.5,
                            double(i % 70), QStringLiteral("类别%1").arg(i % 12), QStringLiteral("备注%1").arg(i % 7)});
        path = QDir(dir.path()).filePath(QStringLiteral("products.xlsx"));
        if (!testenv::writeWorkbook(path, QStringLiteral("xlsx"), {{QStringLiteral("产品"), rows}}).isEmpty())
            std::abort();
        platform::setMsgBoxAnswerer([](const platform::MsgBoxCall &) { return platform::MsgResult::Ok; });
        // The answerer keeps a pointer to this Book, which must therefore outlive each import; the
        // static in book() sees to that.
        platform::setFileDialogAnswerer([this](const platform::FileDialogCall &) { return path; });
    }
};

Book &book() {
    static Book b;
    return b;
}

void BM_ProductXlsxImport(benchmark::State &state) {
    book();
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied off the clock, so every round inserts into an empty table and the count below
        // can be compared with kRows.
        MainModule::db().exec(QStringLiteral("delete from DT_产品档案"));
        state.ResumeTiming();
        DaoRuExcel w;
        w.Command1_Click(0);
        // Combo1[0] gets "1" and Combo1[7] gets "8", one for each of the eight values in a row.
        for (int i = 0; i < 8; ++i)
            w.Combo1[size_t(i)]->setEditText(QString::number(i + 1));
        w.Text1->setText(QStringLiteral("1"));
        // The check comes first, and when it fails the write is not attempted.
        if (!w.check_DaoRu() || !w.DaoRuDB())
            state.SkipWithError("import failed");
        state.PauseTiming();
        if (MainModule::db().scalar(QStringLiteral("select count(*) from DT_产品档案")).toInt() != kRows)
            state.SkipWithError("rows missing");
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ProductXlsxImport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
