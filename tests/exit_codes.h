// The exit code a fatal error leaves, as a parent process sees it: -1, which POSIX reports as 255.
#pragma once

#ifdef _WIN32
inline constexpr int kFatalExitCode = -1;
#else
inline constexpr int kFatalExitCode = 255;
#endif
