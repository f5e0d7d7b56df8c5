// Starting, reading and ending the benchmarks' child processes with posix_spawn and poll.
#include "bench/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "bench/probe_support.h"

namespace bench {
namespace {

// Copies this process's environment without the variables named in `extra`, then appends `extra`.
// The inherited entry has to go: with two QT_QPA_PLATFORM entries, getenv in the child would
// normally find the first, which is the old one.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const std::string& override : extra) {
            replaced = replaced || override.substr(0, override.find('=')) == name;
        }
        if (!replaced) {
            result.push_back(variable);
        }
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// The pointers lead into the strings' own buffers, so `strings` must stay alive and unchanged
// while they are used. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Takes both lists by value, since Pointers needs writable strings that last through the call.
// argv[0] must be there and is used as a path, with no search through PATH.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env,
            posix_spawn_file_actions_t* actions) {
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    pid_t child = -1;
    if (posix_spawn(&child, args[0], actions, nullptr, args.data(), envp.data()) != 0) {
        return -1;
    }
    return child;
}

// A name that repeats collects its values in line order: "round_ms=2" and then "round_ms=3" give
// {2, 3}. Lines without '=' are skipped, and text that is no number counts as 0.
void Parse(const std::string& text, ProbeResult& result) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            result.values[line.substr(0, equals)].push_back(
                std::strtod(line.c_str() + equals + 1, nullptr));
        }
    }
}

// Appends what each ready pipe holds to its text, and closes a pipe that has reached its end.
// Returns how many pipes it closed.
int ReadReady(pollfd (&fds)[2], std::string (&text)[2]) {
    int closed = 0;
    for (int i = 0; i < 2; ++i) {
        // Any event counts, not just POLLIN: a hang-up may arrive alone, and only the read that
        // follows shows the end.
        if (fds[i].fd >= 0 && fds[i].revents != 0) {
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                text[i].append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                // poll passes over negative descriptors, so a closed pipe can keep its place in
                // the array.
                fds[i].fd = -1;
                ++closed;
            }
        }
    }
    return closed;
}

}  // namespace

ProbeResult RunProbe(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                     int timeoutMs) {
    ProbeResult result;
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        result.error = "no pipe";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> env = EnvironmentWith(extraEnv);
    // Taken as late as possible, so the child's figure counts from just before it exists.
    env.push_back(std::string(kStartEnv) + "=" + std::to_string(MonotonicNs()));
    const pid_t child = Spawn(argv, std::move(env), &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copies of the write ends must go, or the pipes would never reach their end and
    // the loop below would run until the timeout.
    close(out[1]);
    close(err[1]);
    if (child < 0) {
        close(out[0]);
        close(err[0]);
        result.error = "cannot start " + argv[0];
        return result;
    }

    // Both pipes are drained together, because a child blocked on a full stderr pipe would never
    // finish its stdout.
    std::string text[2];
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    const std::int64_t deadline = MonotonicNs() + std::int64_t{timeoutMs} * 1'000'000;
    int open = 2;
    bool timedOut = false;
    while (open > 0) {
        // Rounded down to whole milliseconds, so with 0.9 ms left the run already counts as timed
        // out.
        const std::int64_t left = (deadline - MonotonicNs()) / 1'000'000;
        if (left <= 0) {
            timedOut = true;
            break;
        }
        if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
            break;
        }
        open -= ReadReady(fds, text);
    }
    for (pollfd& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
    // Killed before the wait below, which would otherwise last as long as the child does.
    if (timedOut) {
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Parse(text[0], result);
    result.ok = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.ok) {
        result.error = argv[0] + (timedOut ? " timed out" : " failed") + ": " + text[1];
    }
    return result;
}

pid_t StartQuiet(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t child = Spawn(argv, EnvironmentWith(extraEnv), &actions);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// waitpid gives 0 only for a live child; one just reaped gives its pid and one reaped earlier
// gives -1. The test for a positive pid matters because waitpid takes -1 to mean any child.
bool StillRunning(pid_t child) {
    int status = 0;
    return child > 0 && waitpid(child, &status, WNOHANG) == 0;
}

void Stop(pid_t child) {
    // This check also keeps a failed start's -1 away from kill, which would signal every process
    // it may reach.
    if (StillRunning(child)) {
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
    }
}

}  // namespace bench
