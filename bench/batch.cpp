// Batch printing: listing 100,000 recipients in the batch window, and one run
// of 200 waybills printed to PDF files (each its own report and job, as on a
// printer).
#include "bench/benchenv.h"
#include "core/dbsetup.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "platform/db.h"
#include "platform/fonts.h"
#include "platform/grid/grid.h"
#include "platform/report/printers.h"
#include "platform/seams.h"
#include "waybill/piliangdayin.h"
#include "waybill/piliangdayincs.h"
#include "waybill/printoptions.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kTemplate = QStringLiteral("通用快递单(样例)");

// A program folder with a fresh database, the common record and `rows`
// recipients.
struct Program : bench::ProgramFolder {
    // All inserts share one transaction, so the 100,000 rows of the listing benchmark do not each
    // pay for a commit of their own.
    explicit Program(int rows) {
        auto &db = MainModule::db();
        platform::Transaction t(db);
        db.exec(QStringLiteral("insert into KD_批量_共通 (序号,模板名称,寄件人姓名,寄件人手机,寄件人地址) "
                               "values (1,?,'王小明','13900000000','上海市浦东新区世纪大道100号')"),
                {kTemplate});
        // Row 7 becomes 收件人7 with mobile 13800000007 (the number padded to eight digits after 138)
        // and phone 0719-7.
        for (int i = 1; i <= rows; ++i)
            db.exec(QStringLiteral("insert into KD_批量_收件人 (序号,状态,录入日期,录入时间,收件人姓名,收件人手机,"
                                   "收件人电话,收件人地址,内容,数量,代收金额,大头笔) "
                                   "values (?,'未打印','2024-05-01','08:00:00',?,?,?,?,'文件','1','100.00','湖北 十堰')"),
                    {i, QStringLiteral("收件人%1").arg(i), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                     QStringLiteral("0719-%1").arg(i), QStringLiteral("湖北省十堰市武当山特区紫霄宫%1号").arg(i)});
        t.commit();
    }
    // Runs before the base class removes its temporary folder, so the shared connection to the
    // database in it is dropped first, and the template path no longer names a folder that is
    // gone. Each benchmark here builds its own Program and declares it before its window, so the
    // window is destroyed while the connection is still open.
    ~Program() {
        MainModule::conn.reset();
        MainModule::MuBan_LuJing.clear();
    }
};

void BM_ListBatchRows(benchmark::State &state) {
    Program program(int(state.range(0)));
    KuaiDiDan_PL w;
    w.setUp(kTemplate, QStringLiteral("1"));
    for (auto _ : state) {
        w.reload();
        benchmark::DoNotOptimize(w.Grid1->maxRows());
    }
    // A partly filled grid would make the time meaningless, so the count must equal the rows
    // inserted.
    if (w.Grid1->maxRows() != state.range(0))
        state.SkipWithError("not every row listed");
}
// With a fixed iteration count the library does not call the function again to find one, which
// would insert the 100,000 rows anew each time.
BENCHMARK(BM_ListBatchRows)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrintRunOf200(benchmark::State &state) {
    Program program(200);
    platform::report::PdfPrinters printers;
    // Stands in for the user at the modal dialogs: the batch dialog gets 200 typed in and its
    // button pressed, the printer dialog gets its button 0 pressed. Another widget is left
    // untouched and just gets 0.
    platform::setModalAnswerer([](QWidget *w) {
        if (auto *d = qobject_cast<PiLiangDaYinCS *>(w)) {
            d->ComboBox1->setEditText(QStringLiteral("200"));
            d->PushButton1_Click();
        } else if (auto *o = qobject_cast<PublicPrinterSet *>(w)) {
            o->PushButton_Click(0);
        }
        return 0;
    });
    platform::MsgBoxRecorder boxes; // answers the question with OK
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration starts with every row 未打印 and an empty job list, so the check for 200
        // jobs counts this iteration alone.
        MainModule::db().exec(QStringLiteral("update KD_批量_收件人 set 状态='未打印'"));
        printers.jobs.clear();
        KuaiDiDan_PL w;
        w.setUp(kTemplate, QStringLiteral("1"));
        w.set_all_ticks(true);
        state.ResumeTiming();

        // The run can still be going when the click returns, so events are processed here until it
        // ends; that wait is part of the measured time.
        w.Button1_Click(1);
        while (w.isRunning())
            QCoreApplication::processEvents();
        if (printers.jobs.size() != 200)
            state.SkipWithError("not every waybill printed");
    }
    platform::setModalAnswerer({});
}
BENCHMARK(BM_PrintRunOf200)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
