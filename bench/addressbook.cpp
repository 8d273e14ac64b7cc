// The recipient book's live search with 100,000 recipients: one keystroke
// through the window (copy of the book, grid, count label, column settings)
// against the plain statement it stands for.
#include "addressbook/bookindex.h"
#include "bench/benchenv.h"
#include "addressbook/shoujianrenlist.h"
#include "core/dbsetup.h"
#include "core/mainmodule.h"
#include "core/pinyin.h"
#include "core/settings.h"
#include "platform/db.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr int kRows = 100000;

double residentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// A program folder whose recipient book holds kRows people: three-character
// names from ten surnames and fourteen given names, distinct phones, 977
// companies.
struct Program : bench::ProgramFolder {
    double indexMb = 0;
    double firstLoadMs = 0;

    Program() {
        const QString sur = QStringLiteral("张王李赵刘陈杨黄周吴");
        const QString giv = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰涛");
        MainModule::db().exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < ?5) "
                "INSERT INTO DT_收件人(编号,姓名,拼音码,手机,电话,邮编,公司名称,省份,城市,区县,详细地址,备注) "
                "SELECT i, substr(?1, i%10+1, 1) || substr(?2, (i/10)%14+1, 1) || substr(?2, (i/140)%14+1, 1), "
                "substr(?3, i%10+1, 1) || substr(?4, (i/10)%14+1, 1) || substr(?4, (i/140)%14+1, 1), "
                "'138' || substr('00000000' || (i*7919 % 100000000), -8), "
                "'0571-' || substr('0000000' || (i*104729 % 10000000), -7), '310000', "
                "'公司' || (i%977) || '贸易有限公司', '浙江省', '杭州市', '西湖区', '文三路' || i || '号', '' FROM n"),
            {sur, giv, MainModule::get_PinYinMa(sur), MainModule::get_PinYinMa(giv), kRows});
        const double before = residentMb();
        QElapsedTimer t;
        t.start();
        addressbook::BookIndex::of(QStringLiteral("DT_收件人")).rowCount();
        firstLoadMs = t.nsecsElapsed() / 1e6;
        indexMb = residentMb() - before;
    }
};

Program &program() {
    static Program p;
    return p;
}

const char *const kNeedles[] = {"", "Z", "ZW", "ZWJ", "138", "0571-12", "公司12", "zzz"};

const QString kPlainSearch = QStringLiteral(
    "SELECT 编号,姓名,拼音码,手机,电话,邮编,公司名称,省份,城市,区县,详细地址,备注 FROM DT_收件人 WHERE "
    "拼音码 LIKE ?1 ESCAPE '\\' OR 编号 LIKE ?1 ESCAPE '\\' OR 姓名 LIKE ?1 ESCAPE '\\' OR 手机 LIKE ?1 ESCAPE '\\' OR "
    "电话 LIKE ?1 ESCAPE '\\' OR 公司名称 LIKE ?1 ESCAPE '\\'");

void label(benchmark::State &state, const QString &needle) {
    state.SetLabel(QStringLiteral("\"%1\"").arg(needle).toStdString());
}

} // namespace

// The statement the search stands for, run by the database.
static void BM_PlainStatement(benchmark::State &state) {
    program();
    const QString needle = QString::fromUtf8(kNeedles[state.range(0)]);
    size_t rows = 0;
    for (auto _ : state) {
        auto rs = MainModule::db().query(kPlainSearch, {platform::likeContains(needle)});
        rows = rs.rows.size();
    }
    state.counters["rows"] = double(rows);
    label(state, needle);
}
BENCHMARK(BM_PlainStatement)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// One keystroke through the window: search, grid binding, count label and
// column settings, as Text1's change event runs them.
static void BM_Keystroke(benchmark::State &state) {
    program();
    static ShouJianRenList *w = new ShouJianRenList;
    const QString needle = QString::fromUtf8(kNeedles[state.range(0)]);
    {
        const QSignalBlocker block(w->Text1);
        w->Text1->setText(needle);
    }
    for (auto _ : state)
        w->Text1_Change();
    // The rows shown are the statement's rows.
    const auto rs = MainModule::db().query(w->listSql(), w->listParams());
    if (rs.rows != w->records()->rows)
        state.SkipWithError("the window shows other rows than the statement");
    state.counters["rows"] = double(w->records()->size());
    label(state, needle);
}
BENCHMARK(BM_Keystroke)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The copy's search alone, in the fixed search columns.
static void BM_CopySearch(benchmark::State &state) {
    program();
    const QString needle = QString::fromUtf8(kNeedles[state.range(0)]);
    std::vector<addressbook::OutColumn> out;
    for (const char *c : {"编号", "姓名", "拼音码", "手机", "电话", "邮编", "公司名称", "省份", "城市", "区县", "详细地址", "备注"})
        out.push_back({QString::fromUtf8(c), QString::fromUtf8(c), false});
    auto &index = addressbook::BookIndex::of(QStringLiteral("DT_收件人"));
    size_t rows = 0;
    for (auto _ : state) {
        auto view = index.search(needle, addressbook::AllSearchFields, out);
        rows = size_t(view.size());
    }
    state.counters["rows"] = double(rows);
    label(state, needle);
}
BENCHMARK(BM_CopySearch)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// Opening the book (its load) and the first keystroke after it.
static void BM_OpenThenFirstKeystroke(benchmark::State &state) {
    program();
    double openMs = 0, firstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        addressbook::BookIndex::of(QStringLiteral("DT_收件人")).invalidate();
        QElapsedTimer t;
        t.start();
        auto *w = new ShouJianRenList;
        openMs += t.nsecsElapsed() / 1e6;
        state.ResumeTiming();
        t.restart();
        w->Text1->setText(QStringLiteral("Z"));
        firstMs += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
    state.counters["open_ms"] = openMs / double(state.iterations());
    state.counters["first_key_ms"] = firstMs / double(state.iterations());
    state.counters["RSS_MB"] = residentMb();
}
BENCHMARK(BM_OpenThenFirstKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);

// Typing "13800" and deleting it again: ten keystrokes per iteration.
static void BM_TypingSession(benchmark::State &state) {
    program();
    static ShouJianRenList *w = new ShouJianRenList;
    const QString word = QStringLiteral("13800");
    for (auto _ : state) {
        for (int i = 1; i <= word.size(); ++i)
            w->Text1->setText(word.left(i));
        for (int i = word.size() - 1; i >= 0; --i)
            w->Text1->setText(word.left(i));
    }
    state.SetItemsProcessed(state.iterations() * 10);
    state.SetLabel("items = keystrokes");
}
BENCHMARK(BM_TypingSession)->Unit(benchmark::kMillisecond);

// A change saved by the entry dialog, then the next keystroke.
static void BM_WriteThenKeystroke(benchmark::State &state) {
    program();
    static ShouJianRenList *w = new ShouJianRenList;
    {
        const QSignalBlocker block(w->Text1);
        w->Text1->setText(QStringLiteral("ZW"));
    }
    int n = 0;
    for (auto _ : state) {
        MainModule::db().exec(QStringLiteral("update DT_收件人 set 备注=? where 编号=?"), {QString::number(n), 1 + n % kRows});
        ++n;
        w->Text1_Change();
    }
    state.counters["reloads"] = addressbook::BookIndex::of(QStringLiteral("DT_收件人")).reloads();
}
BENCHMARK(BM_WriteThenKeystroke)->Unit(benchmark::kMillisecond);

// Another program on the same folder: its own connection to db.mdb.
platform::Database &otherProgram() {
    static platform::Database *other = [] {
        auto *d = new platform::Database;
        d->open(MainModule::db().path(), core::settings::databasePassword());
        return d;
    }();
    return *other;
}

// The other program commits, then the next keystroke here; timed is the
// keystroke only. Argument 0: a commit to another table (a print setting);
// 1: a commit changing one recipient.
static void BM_OtherProgramCommitThenKeystroke(benchmark::State &state) {
    program();
    static ShouJianRenList *w = new ShouJianRenList;
    {
        const QSignalBlocker block(w->Text1);
        w->Text1->setText(QStringLiteral("ZW"));
    }
    w->Text1_Change();
    platform::Database &other = otherProgram();
    auto &index = addressbook::BookIndex::of(QStringLiteral("DT_收件人"));
    const int reloadsBefore = index.reloads();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++n;
        if (state.range(0) == 0)
            other.exec(QStringLiteral("update DT_打印参数 set 预备字段1=? where 编号=(select min(编号) from DT_打印参数)"),
                       {QString::number(n)});
        else
            other.exec(QStringLiteral("update DT_收件人 set 备注=? where 编号=?"), {QString::number(n), 1 + n % kRows});
        state.ResumeTiming();
        w->Text1_Change();
    }
    const auto rs = MainModule::db().query(w->listSql(), w->listParams());
    if (rs.rows != w->records()->rows)
        state.SkipWithError("the window shows other rows than the statement");
    state.counters["reloads"] = index.reloads() - reloadsBefore;
    state.SetLabel(state.range(0) == 0 ? "another table" : "one recipient");
}
BENCHMARK(BM_OtherProgramCommitThenKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// What the first search of a run pays: reading the whole book into memory.
static void BM_FirstLoad(benchmark::State &state) {
    Program &p = program();
    for (auto _ : state) {
        auto &index = addressbook::BookIndex::of(QStringLiteral("DT_收件人"));
        index.invalidate();
        benchmark::DoNotOptimize(index.rowCount());
    }
    state.counters["first_ms"] = p.firstLoadMs;
    state.counters["copy_MB"] = p.indexMb;
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return bench::runQtBenchmarks(argc, argv); }
