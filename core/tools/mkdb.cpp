// The database and shipped-files step of the build and of ./run.sh:
// mkdb PROGRAM_FOLDER [DATA_DIR]
#include "core/dbsetup.h"
#include "core/settings.h"
#include "core/shipped.h"
#include "platform/db.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Exit status 2 means the folder argument is missing, 1 that a step failed and 0 that both steps
// finished. The database is prepared first, so a database error ends the run before the shipped
// files are installed.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkdb PROGRAM_FOLDER [DATA_DIR]\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parent folders, and it runs only when the folder is not there
    // yet.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "mkdb: cannot create %s\n", argv[1]);
        return 1;
    }
    const QString data = argc > 2 ? QString::fromLocal8Bit(argv[2]) : core::dbsetup::dataDir();
    try {
        core::dbsetup::prepare(folder.filePath(QStringLiteral("db.mdb")), core::settings::databasePassword(), data);
    } catch (const platform::DbError &e) {
        std::fprintf(stderr, "mkdb: %s\n", e.description().toUtf8().constData());
        return 1;
    }
    QString error;
    if (!core::shipped::install(folder.path(), data, &error)) {
        std::fprintf(stderr, "mkdb: %s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
