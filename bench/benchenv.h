#pragma once
// Shared set-up of the benchmarks: a fresh program folder holding a freshly
// built database and the shipped files, with the shared connection open, and
// a main() that runs the benchmarks inside an offscreen QApplication.
#include "core/dbsetup.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "core/shipped.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>

namespace bench {

struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder() {
        qputenv("MOLU_HOME", dir.path().toLocal8Bit());
        core::dbsetup::prepare(QDir(dir.path()).filePath(QStringLiteral("db.mdb")), core::settings::databasePassword());
        core::shipped::install(dir.path());
        MainModule::MuBan_LuJing = QDir(dir.path()).filePath(QStringLiteral("template468")) + QLatin1Char('/');
        if (!MainModule::conn_access())
            std::abort();
    }
};

// beforeAppEnds runs while the application still exists: a window kept for
// the whole run is destroyed there, as no widget may outlive the application.
inline int runQtBenchmarks(int argc, char **argv, const std::function<void()> &beforeAppEnds = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeAppEnds)
        beforeAppEnds();
    return 0;
}

} // namespace bench
