/*
 * Takes one GET-like request per connection and writes one answer, all driven by signals in the
 * event loop of the owning thread. Each request is gathered until its head is complete, noted for
 * the test, and matched against the handler, the routes and the folder in that order; query
 * options then override the chosen route. How far a connection has come is kept as properties on
 * its socket, so connections do not disturb each other. A failed listen shows only in listening(),
 * to be checked before root() is used.
 */
#include "tests/common/httpserver.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace testhttp {

Server::Server(quint16 port) : m_server(new QTcpServer(this)) {
    m_server->listen(QHostAddress::LocalHost, port);
    connect(m_server, &QTcpServer::newConnection, this, &Server::onConnection);
}

Server::~Server() = default;

bool Server::listening() const { return m_server->isListening(); }

QString Server::root() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server->serverPort()); }

void Server::setRoute(const QString &path, const Route &route) { m_routes[path] = route; }

void Server::serveFolder(const QString &folder) { m_folder = folder; }

// One signal may stand for several waiting connections, hence the loop. A socket deletes itself
// once disconnected, or goes with the server if still held open.
void Server::onConnection() {
    while (QTcpSocket *s = m_server->nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onRequest(s); });
    }
}

Route Server::answerFor(const QString &path) const {
    if (auto it = m_routes.find(path); it != m_routes.end())
        return it->second;
    if (!m_folder.isEmpty()) {
        // cleanPath resolves inner steps first: "a/../b" becomes "b", while "a/../../b" becomes
        // "../b" and ends as 404. An absolute path is refused because filePath() would return it
        // unchanged, ignoring the folder.
        const QString clean = QDir::cleanPath(path);
        if (!clean.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(clean)) {
            QFile f(QDir(m_folder).filePath(clean));
            if (f.open(QIODevice::ReadOnly))
                return Route::file(f.readAll());
        }
    }
    return Route::answer(404);
}

void Server::onRequest(QTcpSocket *socket) {
    if (socket->property("answered").toBool())
        return;
    // A head may arrive in pieces, so what came before is kept on the socket and joined with the
    // new bytes until the blank line is seen.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n"))
        return;
    socket->setProperty("answered", true);

    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    QString path = QUrl::fromPercentEncoding(target.path(QUrl::FullyEncoded).toLatin1());
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    m_requested << path;
    const QByteArray sentQuery = target.query(QUrl::FullyEncoded).toLatin1();
    QString sent = QString::fromLatin1(target.path(QUrl::FullyEncoded).toLatin1());
    while (sent.startsWith(QLatin1Char('/')))
        sent.remove(0, 1);
    // Kept percent-encoded, since query bytes that are not UTF-8 would be lost in decoding.
    m_targets << (target.hasQuery() ? sent + QLatin1Char('?') + QString::fromLatin1(sentQuery) : sent);

    Route r;
    // Whatever a handler put into `r` before returning false is replaced here.
    if (!m_handler || !m_handler(path, sentQuery, r))
        r = answerFor(path);
    const QUrlQuery query(target);
    if (query.hasQueryItem(QStringLiteral("status")))
        r.status = query.queryItemValue(QStringLiteral("status")).toInt();
    if (query.hasQueryItem(QStringLiteral("length"))) {
        const QString v = query.queryItemValue(QStringLiteral("length"));
        r.length = v == QLatin1String("none") ? Route::Length::None : Route::Length::Given;
        r.announced = v.toLongLong();
    }
    if (query.hasQueryItem(QStringLiteral("stop")))
        r.stopAfter = query.queryItemValue(QStringLiteral("stop")).toLongLong();
    if (query.hasQueryItem(QStringLiteral("close")))
        r.closeAtStop = query.queryItemValue(QStringLiteral("close")) == QLatin1String("1");

    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status < 300 ? " OK" : " Not OK") + "\r\n";
    out += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    if (r.length == Route::Length::Body)
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    else if (r.length == Route::Length::Given)
        out += "Content-Length: " + QByteArray::number(r.announced) + "\r\n";
    out += "\r\n";
    // A stop at or past the body's end is no stop: with 10 bytes, stop=10 sends all and closes.
    const bool stops = r.stopAfter >= 0 && r.stopAfter < r.body.size();
    out += stops ? r.body.left(r.stopAfter) : r.body;
    socket->write(out);
    // A held connection simply gets nothing more until the client gives up.
    if (!stops || r.closeAtStop)
        socket->disconnectFromHost();
}

} // namespace testhttp
