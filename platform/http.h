#pragma once
// HTTP GET of pages and files. Only http and https addresses with a host are
// fetched. Every transfer has a size cap and fails when nothing arrives for
// the stall time. A file download is written to a temporary file beside its
// target, flushed to the disk and renamed over the target only when the whole
// announced body has arrived (and an optional check has accepted it), so a
// failed or cancelled download leaves the target as it was and no partial file.
//
// Both kinds wait by running a local event loop: the windows stay alive and
// other events (a cancel button, a test's server) run meanwhile.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QTimer;

namespace platform::http {

struct Limits {
    qint64 maxBytes = 200LL * 1024 * 1024; // the largest body accepted
    int stallMs = 30000;                   // the longest wait for the next bytes
};

enum class Failure {
    None,
    Address,   // not an http/https address with a host
    Network,   // no connection, or the transfer broke off
    Status,    // the server answered with a status other than 2xx
    NoLength,  // no Content-Length, or one that is not a number
    Empty,     // Content-Length 0: nothing to write
    TooLarge,  // the announced or received body is over the cap
    Short,     // the body ended before the announced length
    Stalled,   // nothing arrived for the stall time
    Cancelled, // cancel() was called
    File,      // the temporary file could not be written or not replace the target
    Refused,   // the check refused the complete file
};

struct Outcome {
    Failure failure = Failure::None;
    int status = 0; // HTTP status of the reply, 0 when there was none
    QString reason; // a short description of the failure, "" on success
    bool ok() const { return failure == Failure::None; }
};

// Bytes as megabytes with three decimals ("0.500" for 524288).
QString megabytes(qint64 bytes);

// Whether the address may be fetched: http or https with a host.
bool allowedAddress(const QString &address);

// GET of a page into memory: keeps at most maxBytes of the body (the rest is
// not read). Fails on a bad address, a status other than 2xx, a network error
// or a stall. Waits with a local event loop.
Outcome get(const QString &address, QByteArray &body, qint64 maxBytes, int stallMs = Limits{}.stallMs);

// A file download. Needs a Content-Length; the body is written as it arrives
// and progress() is emitted after each piece, finished() exactly once.
class Download : public QObject {
    Q_OBJECT
public:
    // Run on the complete temporary file before it replaces the target;
    // a non-empty result refuses the file (Failure::Refused, the text is the reason).
    using Check = std::function<QString(const QString &tempFile)>;

    Download(const QString &address, const QString &target, const Limits &limits, QObject *parent = nullptr);
    ~Download() override;

    void setCheck(Check check) { m_check = std::move(check); }
    // The replaced file gets execute permission (programs).
    void setExecutable(bool on) { m_executable = on; }

    // Starts the GET. False (and outcome() says why) when the address is refused;
    // finished() is then not emitted.
    bool start();
    // Starts and waits until finished.
    Outcome run();
    // Ends a running transfer as cancelled (finished() follows at once).
    void cancel();

    bool running() const { return m_running; }
    qint64 written() const { return m_written; }
    qint64 total() const { return m_total; } // -1 until the length is known
    const Outcome &outcome() const { return m_outcome; }

signals:
    // total is the announced length; emitted once with written 0 when it is known.
    void progress(qint64 written, qint64 total);
    void finished();

private:
    void onData();
    void onFinished();
    bool headersReady();
    void complete();
    void fail(Failure f, const QString &reason);
    void end();

    QString m_address, m_target;
    Limits m_limits;
    Check m_check;
    bool m_executable = false;
    bool m_running = false;
    bool m_headersSeen = false;
    qint64 m_written = 0, m_total = -1;
    Outcome m_outcome;
    std::unique_ptr<QNetworkAccessManager> m_net;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryFile> m_file;
    QTimer *m_stall = nullptr;
};

} // namespace platform::http
