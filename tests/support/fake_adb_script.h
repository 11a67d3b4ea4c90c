#pragma once

// What the tests and the fake ADB client (fake_adb_main.cpp) share of its script and
// record; plain C++, as the client uses no Qt.

// Beside the client: the script it follows and the record of its calls.
inline constexpr const char* FAKE_ADB_SCRIPT = "adb_script.txt";
inline constexpr const char* FAKE_ADB_CALLS = "adb_calls.txt";
// The process id of the background process that holds the output pipes, when one was started.
inline constexpr const char* FAKE_ADB_PIPE_HOLDER = "adb_background.pid";

// How a reply ends the client instead of exiting with its code.
//   Crash:     SIGSEGV; on Windows an access violation
//   Kill:      SIGKILL; on Windows ended as the task manager ends a process (exit code 1)
//   Terminate: SIGTERM; on Windows ended as a console program at Ctrl+C
enum class Death { None = 0, Crash = 1, Kill = 2, Terminate = 3 };
