// How a fatal error ends a test's child process. The exit code as a parent process sees it: -1 on
// Windows, 255 (its low byte) on POSIX systems; the build names it for the system the tests are
// built for. And the fatal box the player is shown before that.
#pragma once

#include <string>

inline constexpr int kFatalExitCode = QUILLOMAR_FATAL_EXIT_CODE;

// The pattern a death test's stderr matches when its fatal error showed the fatal box, as the
// line tk::testing::ExpectFatalBox has it described in: the program's name as the title, one OK
// button, the error icon, and the message under the fixed first line. message: a pattern for the
// message or a part of it.
inline std::string FatalBoxSaying(const std::string& message) {
    return "fatal box \"Quillomar_2048\", OK, error icon: "
           "A fatal error has occurred and the program will end: / .*" +
           message;
}
