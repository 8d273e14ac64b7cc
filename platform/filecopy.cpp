/*
 * Copies one file in chunks to a temporary file that replaces the target only on commit, so a
 * failed or cancelled copy leaves an existing target as it was. shellCopy first checks both paths,
 * asks about replacing and creates folders, then runs the caller's callback, opens both files and
 * loops over read, write, hook and progress. It returns the outcome rather than announcing it;
 * reportCopy turns that into message boxes, and copy_file joins the two for callers without a
 * window.
 */
#include "platform/filecopy.h"

#include "platform/db.h"
#include "platform/seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>

namespace platform {

namespace {
constexpr qint64 kChunk = 1 << 20;
std::function<void(qint64)> g_chunkHook;
} // namespace

void setCopyChunkHook(std::function<void(qint64 done)> hook) { g_chunkHook = std::move(hook); }

CopyResult shellCopy(const QString &source, const QString &target, QWidget *owner,
                     const std::function<void()> &beforeBytes) {
    // The outcome starts as Failed, so an early return for an error needs only a description;
    // cancellation and success set the outcome themselves.
    CopyResult r;
    const QFileInfo src(source);
    if (source.isEmpty() || !src.exists()) {
        r.description = QStringLiteral("找不到源文件“%1”。").arg(source);
        return r;
    }
    if (!src.isFile()) {
        r.description = QStringLiteral("“%1”不是文件。").arg(source);
        return r;
    }
    if (target.isEmpty()) {
        r.description = QStringLiteral("目标文件名不能为空。");
        return r;
    }
    const QFileInfo dst(target);
    if (dst.exists()) {
        if (dst.isDir()) {
            r.description = QStringLiteral("“%1”是一个文件夹，不能用文件替换。").arg(target);
            return r;
        }
        // Canonical paths resolve symbolic links and relative parts, so a link that points back at
        // the source is caught too.
        if (dst.canonicalFilePath() == src.canonicalFilePath()) {
            r.description = QStringLiteral("源文件和目标文件是同一个文件。");
            return r;
        }
        const auto answer = msgbox(
            QStringLiteral("此位置已经包含同名文件“%1”。\n是否用新文件替换它？").arg(dst.fileName()),
            MsgIcon::Question, MsgButtons::YesNo, QStringLiteral("确认文件替换"));
        if (answer != MsgResult::Yes) {
            r.outcome = CopyResult::Aborted;
            return r;
        }
    }
    if (!QDir().mkpath(dst.absolutePath())) {
        r.description = QStringLiteral("无法创建文件夹“%1”。").arg(dst.absolutePath());
        return r;
    }

    // Runs before either file is opened, so a DbError here leaves no temporary file behind; other
    // exception types pass through to the caller.
    if (beforeBytes) {
        try {
            beforeBytes();
        } catch (const platform::DbError &e) {
            r.description = e.description();
            return r;
        }
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        r.description = in.errorString();
        return r;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        r.description = out.errorString();
        return r;
    }
    const qint64 total = in.size();
    QProgressDialog progress(QStringLiteral("正在复制..."), QStringLiteral("取消"), 0, 1000, owner);
    progress.setWindowTitle(QStringLiteral("正在复制..."));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // At its maximum the dialog would otherwise close and reset itself, losing a cancel that
    // arrived with the last chunk.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    qint64 done = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFile::NoError) {
            r.description = in.errorString();
            out.cancelWriting();
            return r;
        }
        if (out.write(chunk) != chunk.size()) {
            r.description = out.errorString();
            out.cancelWriting();
            return r;
        }
        done += chunk.size();
        if (g_chunkHook)
            g_chunkHook(done);
        // Progress runs in thousandths, which keeps large byte counts out of the dialog's int
        // range: for 2.5 MiB the three chunks give 400, 800 and 1000. Because the dialog is
        // window-modal, setValue also processes events, which is how a click on cancel reaches the
        // check below.
        progress.setValue(total > 0 ? int(done * 1000 / total) : 1000);
        if (progress.wasCanceled()) {
            out.cancelWriting();
            r.outcome = CopyResult::Aborted;
            return r;
        }
    }
    if (!out.commit()) {
        r.description = out.errorString();
        return r;
    }
    r.outcome = CopyResult::Done;
    return r;
}

bool reportCopy(const CopyResult &result, const QString &failureWords) {
    if (result.ok())
        return true;
    if (result.outcome == CopyResult::Aborted)
        msgbox(QStringLiteral("Operation Failed"));
    msgbox(failureWords + QLatin1Char(',') + result.description, MsgIcon::Critical,
                     MsgButtons::Ok, QStringLiteral("提示"));
    return false;
}

void refuseWhileOthersRun(const QString &action) {
    platform::msgbox(QStringLiteral("本软件还在另一个窗口中运行，不能%1。\n请先关闭其他打开的本软件，再%1。").arg(action),
                     platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, QStringLiteral("提示"));
}

bool copy_file(const QString &source, const QString &target) {
    return reportCopy(shellCopy(source, target.trimmed(), nullptr), QStringLiteral("操作失败！"));
}

} // namespace platform
