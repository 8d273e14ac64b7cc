/*
 * Gives each reading a fixed limit on its thread's processor clock, so passed() belongs on the
 * constructing thread.
 */
#include "platform/cputime.h"

#include <atomic>
#include <ctime>

namespace platform {

namespace {

std::atomic<double> g_seconds{kReadingCpuSeconds};

} // namespace

qint64 threadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

CpuBackstop::CpuBackstop() : m_limit(threadCpuNanoseconds() + qint64(g_seconds.load() * 1e9)) {}

bool CpuBackstop::passed(unsigned every) {
    // With every = 100 the clock is read on calls 100, 200 and so on until the limit is passed,
    // then never again.
    if (!m_passed && ++m_calls >= every) {
        m_calls = 0;
        m_passed = threadCpuNanoseconds() > m_limit;
    }
    return m_passed;
}

void setReadingCpuSecondsForTests(double seconds) { g_seconds = seconds < 0 ? kReadingCpuSeconds : seconds; }

} // namespace platform
