#pragma once
// The processor time a reading of an outside file has taken, as a backstop
// for any kind of work the reading's own charges do not foresee: a reading
// that passes its allowance stops with a refusal. The allowance is several
// times what the largest real files take (about a second), so only a file
// made to cost more than it is charged meets it.
#include <QtGlobal>

namespace platform {

inline constexpr double kReadingCpuSeconds = 8;

// This thread's processor time, in nanoseconds.
qint64 threadCpuNanoseconds();

class CpuBackstop {
public:
    // Starts the clock: this thread's processor time from now on.
    CpuBackstop();
    // Whether the reading has passed its allowance. The clock is read at
    // most once in `every` calls (reading it costs a system call).
    bool passed(unsigned every = 1);

private:
    qint64 m_limit;
    unsigned m_calls = 0;
    bool m_passed = false;
};

// Test seam: the allowance of readings that start after this call, in
// seconds; a negative value restores kReadingCpuSeconds.
void setReadingCpuSecondsForTests(double seconds);

} // namespace platform
