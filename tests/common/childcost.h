#pragma once
// Runs some work in a forked child process, so that the processor time
// and the growth of the peak resident set it reports are the work's alone,
// whatever else the machine is doing.
#include <QByteArray>
#include <functional>

namespace testenv {

struct ChildCost {
    bool finished = false; // false: the child crashed or ran past the deadline
    QByteArray output;     // what the work returned
    double cpuSeconds = 0; // user and system time of the work
    double peakMB = 0;     // the peak resident set of the work above what the child kept at its start
};

ChildCost runInChild(const std::function<QByteArray()> &work, int deadlineMs = 120000);

} // namespace testenv
