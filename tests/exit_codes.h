// The exit code a fatal error leaves, as a parent process sees it: -1 on Windows, 255 (its low
// byte) on POSIX systems. The build names it for the system the tests are built for.
#pragma once

inline constexpr int kFatalExitCode = QUILLOMAR_FATAL_EXIT_CODE;
