/*
 * Fetches http and https addresses in two ways: a blocking read into memory, and an event-driven
 * download that replaces a target file only once the whole body has arrived. Both share the
 * address test, the request settings and the reading of the status, and both restart a single-shot
 * timer when data comes in, so it limits silence and not total time. The download runs from start
 * through the headers, the data and the finished reply to complete, which puts the file in place.
 * Failures after the start go through fail, and both endings meet in end. The running flag ties
 * these steps together: once it is cleared, late events do nothing.
 */
#include "platform/http.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::http {

namespace {

// Surrounding blanks are dropped first; strict parsing then makes a malformed address an invalid
// URL instead of repairing it.
QUrl addressUrl(const QString &address) { return QUrl(address.trimmed(), QUrl::StrictMode); }

QNetworkRequest request(const QString &address) {
    QNetworkRequest r(addressUrl(address));
    // The body must arrive as the announced bytes, not decompressed by Qt.
    r.setRawHeader("Accept-Encoding", "identity");
    // Redirects stay on http/https and never go from https to http.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return r;
}

// The reply's final status, 0 while none is known or while a redirect is followed.
int finalStatus(QNetworkReply *reply, bool finished) {
    const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!v.isValid())
        return 0;
    const int status = v.toInt();
    // While the reply is open, a 302 reads as 0 and the caller keeps waiting for the next answer.
    // If the reply ends on that 302, the code itself is returned and the callers reject it as
    // outside 200 to 299.
    if (!finished && status >= 300 && status < 400)
        return 0;
    return status;
}

QString statusReason(QNetworkReply *reply, int status) {
    const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    return QStringLiteral("服务器回应 %1 %2").arg(status).arg(phrase).trimmed();
}

// A Content-Length made of digits only; -1 when missing or not a number.
qint64 contentLength(const QByteArray &raw) {
    const QByteArray v = raw.trimmed();
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow.
    if (v.isEmpty() || v.size() > 18)
        return -1;
    for (char c : v)
        if (c < '0' || c > '9')
            return -1;
    return v.toLongLong();
}

// Three significant digits keep short limits readable: 1500 ms gives 1.5, 30000 ms gives 30.
QString stallReason(int stallMs) {
    return QStringLiteral("超过 %1 秒没有收到数据").arg(QString::number(stallMs / 1000.0, 'g', 3));
}

QString osError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Flushes the directory entry itself, so that a rename in it survives a power loss; syncing the
// file alone does not cover its name.
bool syncFolder(const QString &dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Counts 1024 * 1024 bytes to the megabyte, with three decimals: 1572864 gives "1.500".
QString megabytes(qint64 bytes) { return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 3); }

bool allowedAddress(const QString &address) {
    const QUrl url = addressUrl(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Waits in a local event loop, so other events of the thread are still handled during the call.
// The body is left empty unless the outcome is ok.
Outcome get(const QString &address, QByteArray &body, qint64 maxBytes, int stallMs) {
    body.clear();
    Outcome out;
    if (!allowedAddress(address)) {
        out.failure = Failure::Address;
        out.reason = QStringLiteral("不是可以下载的 http 或 https 地址：%1").arg(address);
        return out;
    }
    QNetworkAccessManager net;
    QNetworkReply *reply = net.get(request(address));
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    bool done = false;
    // The first result wins. The handlers below rely on this and report a general result after a
    // more specific one without checking.
    auto finish = [&](Failure f, const QString &reason) {
        if (done)
            return;
        done = true;
        out.failure = f;
        out.reason = reason;
        loop.quit();
    };
    auto statusOk = [&](bool finished) {
        const int status = finalStatus(reply, finished);
        if (status == 0)
            return false;
        out.status = status;
        if (status < 200 || status > 299) {
            finish(Failure::Status, statusReason(reply, status));
            return false;
        }
        return true;
    };
    auto take = [&] {
        // Reaching maxBytes ends the transfer as a success: with a limit of 10 and 25 bytes
        // waiting, body gets the first 10.
        const QByteArray chunk = reply->read(qMax<qint64>(0, maxBytes - body.size()));
        body += chunk;
        if (body.size() >= maxBytes)
            finish(Failure::None, {});
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] { stall.start(stallMs); });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        stall.start(stallMs);
        if (!done && statusOk(false))
            take();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
        if (done)
            return;
        // For a bad status, statusOk has already recorded the failure, so the network error below
        // takes effect only when no status was known.
        if (!statusOk(true)) {
            finish(Failure::Network, reply->errorString());
            return;
        }
        take();
        if (reply->error() != QNetworkReply::NoError)
            finish(Failure::Network, reply->errorString());
        finish(Failure::None, {});
    });
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] { finish(Failure::Stalled, stallReason(stallMs)); });
    stall.start(stallMs);
    if (!done)
        loop.exec();
    if (!done) // the application quit meanwhile
        finish(Failure::Cancelled, QStringLiteral("已取消"));
    // The handlers capture local variables and abort can emit finished, so they are disconnected
    // first.
    QObject::disconnect(reply, nullptr, &loop, nullptr);
    reply->abort();
    delete reply;
    if (!out.ok())
        body.clear();
    return out;
}

Download::Download(const QString &address, const QString &target, const Limits &limits, QObject *parent)
    : QObject(parent), m_address(address), m_target(target), m_limits(limits) {
    m_stall = new QTimer(this);
    m_stall->setSingleShot(true);
    connect(m_stall, &QTimer::timeout, this, [this] { fail(Failure::Stalled, stallReason(m_limits.stallMs)); });
}

// Disconnecting before the abort keeps onFinished from running on a half-destroyed object.
Download::~Download() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_file.reset();
}

// Returns false only for a refused address, and then finished is not emitted; the reason is in the
// outcome. A call during a running transfer changes nothing.
bool Download::start() {
    if (m_running)
        return true;
    m_outcome = {};
    m_written = 0;
    m_total = -1;
    m_headersSeen = false;
    if (!allowedAddress(m_address)) {
        m_outcome.failure = Failure::Address;
        m_outcome.reason = QStringLiteral("不是可以下载的 http 或 https 地址：%1").arg(m_address);
        return false;
    }
    if (!m_net)
        m_net = std::make_unique<QNetworkAccessManager>();
    m_reply = m_net->get(request(m_address));
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_stall->start(m_limits.stallMs);
        headersReady();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &Download::onData);
    connect(m_reply, &QNetworkReply::finished, this, &Download::onFinished);
    m_running = true;
    m_stall->start(m_limits.stallMs);
    return true;
}

// Blocking form of start, with the outcome as its result.
Outcome Download::run() {
    if (!start())
        return m_outcome;
    QEventLoop loop;
    connect(this, &Download::finished, &loop, &QEventLoop::quit);
    if (m_running)
        loop.exec();
    // The loop also ends when the application quits: the transfer ends with it.
    if (m_running)
        cancel();
    return m_outcome;
}

void Download::cancel() { fail(Failure::Cancelled, QStringLiteral("已取消")); }

// Judges the headers once and opens the temporary file; true means that body data may be read.
// Later calls only tell whether the transfer still runs. With no final status yet it returns false
// without failing, and is tried again on the next signal.
bool Download::headersReady() {
    if (m_headersSeen)
        return m_running;
    if (!m_reply || !m_running)
        return false;
    const int status = finalStatus(m_reply, m_reply->isFinished());
    if (status == 0)
        return false;
    m_headersSeen = true;
    m_outcome.status = status;
    if (status < 200 || status > 299) {
        fail(Failure::Status, statusReason(m_reply, status));
        return false;
    }
    const qint64 length = contentLength(m_reply->rawHeader("Content-Length"));
    if (length < 0) {
        fail(Failure::NoLength, QStringLiteral("服务器没有给出文件的长度"));
        return false;
    }
    if (length > m_limits.maxBytes) {
        fail(Failure::TooLarge, QStringLiteral("文件长度 %1 字节，超过了 %2 字节的上限").arg(length).arg(m_limits.maxBytes));
        return false;
    }
    m_total = length;
    if (length == 0) {
        fail(Failure::Empty, QStringLiteral("服务器给出的文件长度为 0"));
        return false;
    }
    const QFileInfo target(m_target);
    // The temporary file sits in the target's own folder, so the final rename stays within one
    // file system. QTemporaryFile replaces the XXXXXX with a unique part.
    m_file = std::make_unique<QTemporaryFile>(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!m_file->open()) {
        fail(Failure::File, QStringLiteral("无法创建临时文件：%1").arg(m_file->errorString()));
        return false;
    }
    emit progress(0, m_total);
    // A slot on progress may have cancelled the transfer, so the flag is read again.
    return m_running;
}

void Download::onData() {
    if (!m_running)
        return;
    m_stall->start(m_limits.stallMs);
    if (!headersReady())
        return;
    while (m_reply && m_written < m_total && m_reply->bytesAvailable() > 0) {
        // Never reads past the announced length: with 100000 bytes announced and waiting, the
        // reads are 65536 and then 34464.
        const QByteArray chunk = m_reply->read(qMin<qint64>(64 * 1024, m_total - m_written));
        if (chunk.isEmpty())
            break;
        if (m_file->write(chunk) != chunk.size()) {
            fail(Failure::File, QStringLiteral("无法写入临时文件：%1").arg(m_file->errorString()));
            return;
        }
        m_written += chunk.size();
    }
    emit progress(m_written, m_total);
}

void Download::onFinished() {
    if (!m_running || !m_reply)
        return;
    // A reply can finish before its headers were accepted, and a redirect status counts as final
    // only now.
    if (!m_headersSeen) {
        if (finalStatus(m_reply, true) == 0) {
            fail(Failure::Network, m_reply->errorString());
            return;
        }
        if (!headersReady())
            return;
    }
    // Takes what is still buffered in the reply before the length is compared.
    onData();
    if (!m_running)
        return;
    if (m_written < m_total) {
        const QString got = QStringLiteral("只收到 %1 字节，应为 %2 字节").arg(m_written).arg(m_total);
        fail(Failure::Short, m_reply->error() == QNetworkReply::NoError ? got : got + QLatin1Char('(') + m_reply->errorString() + QLatin1Char(')'));
        return;
    }
    complete();
}

// The order matters: content on disk, check, modes, then rename. Until the rename succeeds, an
// existing target is untouched and a failure discards only the temporary file.
void Download::complete() {
    m_stall->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (!m_file->flush() || ::fsync(m_file->handle()) != 0) {
        fail(Failure::File, QStringLiteral("无法写入临时文件：%1").arg(osError(errno)));
        return;
    }
    m_file->close();
    const QString temp = m_file->fileName();
    if (m_check) {
        // The check sees the closed, complete file under its temporary name; an empty answer
        // accepts it, other text becomes the failure reason.
        const QString why = m_check(temp);
        if (!m_running) // cancelled while the check waited
            return;
        if (!why.isEmpty()) {
            fail(Failure::Refused, why);
            return;
        }
    }
    // The temporary file was made private; the target gets the usual modes.
    QFile::Permissions modes = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                               QFile::ReadGroup | QFile::ReadOther;
    if (m_executable)
        modes |= QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    // Set before the rename, so the target never appears under its name with the private modes.
    QFile::setPermissions(temp, modes);
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_target).constData()) != 0) {
        fail(Failure::File, QStringLiteral("无法替换文件 %1：%2").arg(m_target, osError(errno)));
        return;
    }
    // Removal stays on up to this point so that a failure cleans up; now the temporary name no
    // longer exists.
    m_file->setAutoRemove(false);
    m_file.reset();
    syncFolder(QFileInfo(m_target).absolutePath());
    end();
}

// Does nothing unless a transfer is running, so the first failure is kept and cancel is harmless
// when idle.
void Download::fail(Failure f, const QString &reason) {
    if (!m_running)
        return;
    m_outcome.failure = f;
    m_outcome.reason = reason;
    if (m_reply) {
        // Abort can emit finished, which would lead back into onFinished. The reply is deleted
        // later because this may be running inside one of its own signals.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_file.reset(); // removes the temporary file
    end();
}

void Download::end() {
    m_stall->stop();
    // Cleared before the signal, so a slot on finished sees the transfer as ended and can start it
    // again.
    m_running = false;
    emit finished();
}

} // namespace platform::http
