// Child processes for the display benchmarks: a probe run to its end with its report read back,
// or a program left running while /proc is watched.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

struct ProbeResult {
    bool ok = false;
    std::string error;                                  // why not, with the child's stderr
    std::map<std::string, std::vector<double>> values;  // every name=value line, in order
};

// Runs the program with the environment plus `extraEnv` ("NAME=value", replacing a variable of
// that name) and the start timestamp, waits for it at most timeoutMs and parses its stdout.
ProbeResult RunProbe(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                     int timeoutMs);

// Starts the program with its output thrown away; -1 if it could not be started.
pid_t StartQuiet(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv);
// Whether the child is still running; one that has ended is reaped, and Stop leaves it alone.
bool StillRunning(pid_t child);
// Ends a child started by StartQuiet and reaps it.
void Stop(pid_t child);

}  // namespace bench
