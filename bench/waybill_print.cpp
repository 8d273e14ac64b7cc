// The cost of printing waybills the way the waybill window does it: the
// template's layout written out of the database, a new report object bound to
// the work row, rendered (to PDF through the printer seam), and for a print
// job the print end that marks the work row and adds the history row.
//
//   BM_SampleWaybillToPdf   one waybill of the sample template rendered to PDF
//   BM_BatchOfSingleJobs    1,000 consecutive single-waybill print jobs, as a
//                           batch run makes them (save, extract, build, print,
//                           history row), with the resident memory after 100
//                           and after 1,000 jobs
#include "bench/benchenv.h"
#include "core/dbsetup.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "platform/fonts.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/seams.h"
#include "waybill/kuaididan.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

const QString kSample = QStringLiteral("通用快递单(样例)");

// A program folder with a fresh database and the shared connection open on it.
struct Home : bench::ProgramFolder {
    platform::MsgBoxRecorder boxes;
    Home() {
    }
    ~Home() {
        if (MainModule::conn)
            MainModule::conn->close();
    }
};

void fill(KuaiDiDan &w, const char *tag, const QString &text) {
    if (auto *b = qobject_cast<QLineEdit *>(w.get_kj_by_tag(QString::fromUtf8(tag))))
        b->setText(text);
}

void fillWaybill(KuaiDiDan &w, int n) {
    fill(w, "寄件人姓名", QStringLiteral("王小明"));
    fill(w, "寄件人手机", QStringLiteral("13900000000"));
    fill(w, "寄件人地址", QStringLiteral("上海市浦东新区世纪大道100号"));
    fill(w, "收件人姓名", QStringLiteral("张三丰%1").arg(n));
    fill(w, "收件人手机", QStringLiteral("13800000000"));
    fill(w, "收件人地址", QStringLiteral("湖北省十堰市武当山特区紫霄宫%1号").arg(n));
    fill(w, "内容", QStringLiteral("文件"));
    fill(w, "数量", QStringLiteral("1"));
    fill(w, "代收金额", QStringLiteral("100.00"));
}

long residentKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void BM_SampleWaybillToPdf(benchmark::State &state) {
    Home home;
    KuaiDiDan w;
    w.prepare_jk2(kSample);
    fillWaybill(w, 1);
    w.save_data();
    const QString pdf = QDir(home.dir.path()).filePath(QStringLiteral("out.pdf"));
    auto job = [&] {
        w.tiquFile(kSample);
        w.DaYin(QStringLiteral("1"));
        return w.Report->exportPdf(pdf);
    };
    if (!job()) // the first one loads fonts and caches
        state.SkipWithError("the sample waybill did not render");
    for (auto _ : state)
        benchmark::DoNotOptimize(job());
}
BENCHMARK(BM_SampleWaybillToPdf)->Unit(benchmark::kMillisecond);

void BM_BatchOfSingleJobs(benchmark::State &state) {
    Home home;
    platform::report::PdfPrinters printers;
    KuaiDiDan w;
    w.prepare_jk2(kSample);
    const int jobs = int(state.range(0));
    long rssAt100 = 0, rssAtEnd = 0;
    int printed = 0;
    for (auto _ : state) {
        for (int i = 1; i <= jobs; ++i) {
            fillWaybill(w, i);
            w.save_data();
            w.tiquFile(kSample);
            w.DaYin(w.KaiDanXuHao->text());
            printed += w.Report->print() ? 1 : 0;
            if (i == 100)
                rssAt100 = residentKb();
        }
        rssAtEnd = residentKb();
    }
    if (printed != jobs * int(state.iterations()))
        state.SkipWithError("a job did not print");
    state.counters["jobs"] = printed;
    state.counters["history_rows"] =
        MainModule::db().scalar(QStringLiteral("select count(*) from KD_业务_快递_开单_OK")).toDouble();
    state.counters["rss_kb_after_100"] = double(rssAt100);
    state.counters["rss_kb_after_all"] = double(rssAtEnd);
}
BENCHMARK(BM_BatchOfSingleJobs)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
