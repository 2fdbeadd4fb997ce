// Runs a step that must never wait on a named pipe. A blocking open is cut short by an alarm (no restart, so
// the open returns EINTR) and the step is reported as having hung instead of holding the suite for ever.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>

namespace vqtest {

inline volatile std::sig_atomic_t gHangAlarmFired = 0;

inline void OnHangAlarm(int)
{
    gHangAlarmFired = 1;
}

// True when the step finished by itself within two seconds.
inline ::testing::AssertionResult FinishesWithoutWaiting(const std::function<void()>& step)
{
    struct sigaction action{}, previous{};
    action.sa_handler = OnHangAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked open() returns
    sigaction(SIGALRM, &action, &previous);
    gHangAlarmFired = 0;
    itimerval timer{};
    timer.it_value.tv_sec = 2;
    // a step stuck after the first cut is cut again, every half second
    timer.it_interval.tv_usec = 500000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    step();
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    if (gHangAlarmFired) return ::testing::AssertionFailure() << "waited on a named pipe until the alarm";
    return ::testing::AssertionSuccess();
}

// A named pipe under the given name, where a file of the game's would be.
inline ::testing::AssertionResult MakeNamedPipe(const std::string& path)
{
    if (::mkfifo(path.c_str(), 0644) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "mkfifo " << path;
}

} // namespace vqtest
