// Serves a folder on 127.0.0.1 for trying downloads by hand:
//   build/tests/httpserve FOLDER [PORT]
// then e.g. MOLU_UPDATE_ROOT=http://127.0.0.1:PORT/ build/program/墨鹭快递单
#include "tests/common/httpserver.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: httpserve FOLDER [PORT]\n"
                             "query options on any address: status=N length=none|N stop=N close=1\n");
        return 2;
    }
    // Text that is no number, or one above 65535, becomes 0, and port 0 lets the system pick a
    // free port; so the address printed below is asked of the server and not taken from the
    // argument.
    testhttp::Server server(argc > 2 ? quint16(QByteArray(argv[2]).toUShort()) : quint16(8080));
    if (!server.listening()) {
        std::fprintf(stderr, "httpserve: cannot listen\n");
        return 1;
    }
    server.serveFolder(QString::fromLocal8Bit(argv[1]));
    std::printf("serving %s at %s\n", argv[1], server.root().toUtf8().constData());
    // Into a pipe or file stdout is buffered in full, and exec() below does not come back while
    // serving.
    std::fflush(stdout);
    return app.exec();
}
