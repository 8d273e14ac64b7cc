#include "tests/common/childcost.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThreadPool>
#include <cstring>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

namespace {

double seconds(const rusage &u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void writeAll(int fd, const QByteArray &bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

// A figure of /proc/self/status in kB, 0 when missing.
double statusKB(const char *key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Sets the process's peak resident size to its present one.
bool resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && f.write("5") == 1;
}

} // namespace

ChildCost runInChild(const std::function<QByteArray()> &work, int deadlineMs) {
    ChildCost cost;
    int fds[2];
    if (pipe(fds) != 0)
        return cost;
    // The child has only the forking thread: threads of Qt's pool left idle
    // here would take work there and never run it (painting and image
    // conversion hand work to the pool). Waiting for the pool ends them.
    QThreadPool::globalInstance()->waitForDone();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Memory the parent freed but kept would hide the work's own: it is
        // given back first, and the peak is counted from what is left.
        malloc_trim(0);
        const bool peakReset = resetPeak();
        const double residentBefore = statusKB("VmRSS:");
        rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        const QByteArray out = work();
        getrusage(RUSAGE_SELF, &after);
        const double peakKB = peakReset ? statusKB("VmHWM:") - residentBefore : double(after.ru_maxrss - before.ru_maxrss);
        // Two numbers, then the work's output.
        const double figures[2] = {seconds(after) - seconds(before), peakKB / 1024};
        writeAll(fds[1], QByteArray(reinterpret_cast<const char *>(figures), sizeof figures) + out);
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return cost;
    }
    QByteArray got;
    const QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        pollfd pf{fds[0], POLLIN, 0};
        if (poll(&pf, 1, int(qMax<qint64>(0, deadline.remainingTime()))) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        char buf[65536];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double figures[2];
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.size() < qsizetype(sizeof figures))
        return cost;
    std::memcpy(figures, got.constData(), sizeof figures);
    cost.finished = true;
    cost.cpuSeconds = figures[0];
    cost.peakMB = figures[1];
    cost.output = got.mid(sizeof figures);
    return cost;
}

} // namespace testenv
