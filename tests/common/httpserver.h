#pragma once
// A small HTTP server on 127.0.0.1 for tests: files of a folder and canned
// answers per path, with a chosen status, a Content-Length that is right,
// missing or wrong, and bodies that stop part-way (held open or closed).
// It runs on the test's own thread: it answers while the code under test waits
// in an event loop. By hand: build/tests/httpserve FOLDER [PORT], and the query
// options below on any address.
//
// Query options (for trying the program by hand; a route's own settings win
// where the query gives none): status=N, length=none|N, stop=N (send N body
// bytes, then hold the connection open), close=1 (close instead of holding).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QTcpServer;
class QTcpSocket;

namespace testhttp {

struct Route {
    int status = 200;
    QByteArray body;
    enum class Length { Body, None, Given };
    Length length = Length::Body; // Content-Length: the body's size, none, or `announced`
    qint64 announced = 0;
    qint64 stopAfter = -1;    // send only this many body bytes (-1: all of them)
    bool closeAtStop = false; // after stopAfter: close the connection instead of holding it open

    static Route file(const QByteArray &bytes) { return Route{200, bytes}; }
    static Route answer(int code) { return Route{code, QByteArray("status ") + QByteArray::number(code)}; }
};

class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(quint16 port = 0); // 0: any free port
    ~Server() override;

    bool listening() const;
    QString root() const; // "http://127.0.0.1:PORT/"
    // The answer for a path below the root ("zezeviroda/update.exe").
    void setRoute(const QString &path, const Route &route);
    // Paths without a route are answered from this folder (404 when missing).
    void serveFolder(const QString &folder);
    // Answers made per request, asked before the routes: the decoded path and
    // the query as sent; false leaves the request to the routes and the folder.
    using Handler = std::function<bool(const QString &path, const QByteArray &query, Route &route)>;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The decoded paths asked so far, in order, without the leading "/".
    const QStringList &requested() const { return m_requested; }
    // The same with their queries, as sent ("gslist.asp?kdgs=%D4%B2%CD%A8").
    const QStringList &requestedTargets() const { return m_targets; }

private:
    void onConnection();
    void onRequest(QTcpSocket *socket);
    Route answerFor(const QString &path) const;

    QTcpServer *m_server;
    std::map<QString, Route> m_routes;
    QString m_folder;
    Handler m_handler;
    QStringList m_requested, m_targets;
};

} // namespace testhttp
