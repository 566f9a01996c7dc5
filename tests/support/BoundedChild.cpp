/*
 * Forks a child to do the work and then polls it from the parent until it exits or passes a limit.
 * Each round first tries to reap the child without blocking, then checks its memory and the clock,
 * then sleeps briefly. The exit status is all the parent learns of the work's result.
 */
#include "BoundedChild.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr auto pollInterval = std::chrono::milliseconds(5);

size_t residentBytesOf(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    size_t total = 0;
    size_t resident = 0;
    // The second field counts resident pages, hence the page size factor; if statm cannot be read,
    // both values stay 0.
    statm >> total >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}
} // namespace

namespace BoundedChild
{
Outcome run(const std::function<bool()>& work, const Limits& limits)
{
    const pid_t child = ::fork();
    if (child < 0)
        return Outcome::failed;
    // _exit skips the exit handlers and static destructors copied from the parent, which would
    // otherwise run in the child too.
    if (child == 0)
        ::_exit(work() ? 0 : 1);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.milliseconds);
    for (;;)
    {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::succeeded : Outcome::failed;

        const bool tooBig = residentBytesOf(child) > limits.residentBytes;
        // SIGKILL cannot be caught, so the blocking wait ends soon and leaves no zombie.
        if (tooBig || std::chrono::steady_clock::now() > deadline)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return tooBig ? Outcome::outOfMemory : Outcome::outOfTime;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

std::ostream& operator<<(std::ostream& out, Outcome outcome)
{
    switch (outcome)
    {
    case Outcome::succeeded:
        return out << "succeeded";
    case Outcome::failed:
        return out << "failed";
    case Outcome::outOfTime:
        return out << "ran out of time";
    case Outcome::outOfMemory:
        return out << "ran out of memory";
    }
    return out;
}
} // namespace BoundedChild
