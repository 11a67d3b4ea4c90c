// A stand-in for the ADB client, installed as adb.exe beside the program under test.
//
// It reads its script from a file in its own folder and, where there is one, appends every
// call to a record there (both written and read by test_support.cpp; names in
// fake_adb_script.h). The script maps an argument vector to a list of replies; a call gets the
// reply whose turn it is, counted over the earlier calls with the same arguments, and the last
// reply repeats. Each reply may give standard output and error (written `repeat` times), the
// client's own error message (written after its file name, as Google's client does: on Windows
// "adb.exe: device offline", and so here too, where this client is also named adb.exe), an exit
// code, a way to die, a delay before exiting, and a background process that keeps the output pipes
// open after the exit. On Windows a script with the line "server" also has it start and keep an ADB
// server, as the real client does; kill-server, answered without a script, stops it and waits
// for its answer without a limit. With "server wedged" that server never answers. It can also
// stand in for a tool that holds a file for a moment (HOLD_FILE_FLAG).
//
// "features", unless scripted, lists the shell protocol, as today's phones have it. With the
// line "phone without-shell-protocol" it lists nothing, and every "shell" call is answered as
// a phone of Android 6 or older answers it (run_on_phone_without_shell_protocol).
//
// Plain C++ without Qt, so that it starts quickly also under Wine. What differs between
// Windows and POSIX systems is kept together in the first block below.

#include "fake_adb_script.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

using Args = std::vector<std::string>;

// Passed to the background process started for `hold_pipes_ms`, which logs nothing.
const char* const HOLD_PIPES_FLAG = "--fake-adb-hold-pipes";
// "--fake-adb-hold-file PATH MS [shared|no-delete]": opens PATH without write sharing, as
// antivirus and backup tools do for a moment, with "no-delete" sharing reading and writing
// but not deleting or renaming, or with "shared" sharing reading, writing and deleting,
// as an indexer does; says "holding" and lets go after MS milliseconds (Windows only).
const char* const HOLD_FILE_FLAG = "--fake-adb-hold-file";
// Appended to the server's arguments for a server that never answers (script line
// "server wedged").
const char* const WEDGED_FLAG = "--fake-adb-wedged";

#ifdef _WIN32

std::wstring widen(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(),
                                         static_cast<int>(wide.size()));
    wide.resize(size > 0 ? static_cast<size_t>(size - 1) : 0);
    return wide;
}

std::string narrow(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

std::string own_path() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return narrow(path.c_str());
}

// The arguments as the caller passed them, in UTF-8, without the program.
Args arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    Args args;
    for (int i = 1; i < count; ++i)
        args.push_back(narrow(wide[i]));
    LocalFree(wide);
    return args;
}

FILE* open_file(const std::string& path, const wchar_t* mode) {
    return _wfopen(widen(path).c_str(), mode);
}

void binary_standard_streams() {
    _setmode(_fileno(stdout), _O_BINARY); // no \n to \r\n translation
    _setmode(_fileno(stderr), _O_BINARY);
}

// Only one instance at a time reads the record and appends to it.
void lock_file(FILE* file) {
    OVERLAPPED whole{};
    LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), LOCKFILE_EXCLUSIVE_LOCK, 0,
               MAXDWORD, MAXDWORD, &whole);
}

long long own_pid() {
    return GetCurrentProcessId();
}

// Starts this program again with `args` (words without spaces), in the caller's folder;
// returns its process id, or 0.
long long start_self(const Args& args, BOOL inherit_handles, DWORD flags) {
    std::wstring command = L"\"" + widen(own_path()) + L"\"";
    for (const std::string& arg : args)
        command += L" " + widen(arg);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, inherit_handles, flags, nullptr,
                        nullptr, &startup, &process))
        return 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

// A process of our own that inherits the standard handles, as the real client's server does.
long long start_pipe_holder(int hold_ms) {
    return start_self({HOLD_PIPES_FLAG, std::to_string(hold_ms)}, TRUE, CREATE_NO_WINDOW);
}

// The real client's server, as a user's computer has it: the first command that finds
// none starts a detached copy of the client, which listens on tcp:5037 (here: holds a
// named mutex, one per Wine prefix or Windows session), keeps the client's image and both
// libraries in use, works in the caller's folder, and runs until kill-server.
constexpr bool SERVER_MODELLED = true;
const wchar_t* const SERVER_LISTENS = L"fake-adb-server-tcp-5037";
const wchar_t* const SERVER_STOP = L"fake-adb-kill-server-tcp-5037";
const Args SERVER_ARGS = {"-L", "tcp:5037", "fork-server", "server", "--reply-fd", "0"};

bool server_running() {
    HANDLE listening = OpenMutexW(SYNCHRONIZE, FALSE, SERVER_LISTENS);
    if (!listening)
        return false;
    CloseHandle(listening);
    return true;
}

// Starts a server and returns once it listens, as the real client waits for its reply.
bool start_server(bool wedged) {
    Args args = SERVER_ARGS;
    if (wedged)
        args.push_back(WEDGED_FLAG);
    if (!start_self(args, FALSE, DETACHED_PROCESS))
        return false;
    for (int waited_ms = 0; waited_ms < 20000; waited_ms += 10) {
        if (server_running())
            return true;
        Sleep(10);
    }
    return false;
}

// A wedged server keeps its port and its files and answers nothing, not even kill-server,
// until it is ended from outside.
void run_server(const std::string& folder, bool wedged) {
    HANDLE stop = CreateEventW(nullptr, FALSE, FALSE, SERVER_STOP);
    HANDLE listening = CreateMutexW(nullptr, TRUE, SERVER_LISTENS);
    if (!stop || !listening || GetLastError() == ERROR_ALREADY_EXISTS)
        return; // another server holds the port
    // AdbWinApi.dll loads AdbWinUsbApi.dll; both stay loaded while the server runs.
    for (const char* library : {"AdbWinApi.dll", "AdbWinUsbApi.dll"})
        LoadLibraryW(widen(folder + library).c_str());
    if (wedged)
        Sleep(INFINITE);
    WaitForSingleObject(stop, INFINITE);
    ReleaseMutex(listening); // the socket closes: kill-server returns
    CloseHandle(listening);
    CloseHandle(stop);
    Sleep(500); // and the process, with its files, ends a moment later
}

// Asks whichever server listens to stop, and returns once it no longer listens: as the
// real client, it waits for the answer without a limit.
bool kill_server() {
    HANDLE listening = OpenMutexW(SYNCHRONIZE, FALSE, SERVER_LISTENS);
    if (!listening)
        return false;
    if (HANDLE stop = OpenEventW(EVENT_MODIFY_STATE, FALSE, SERVER_STOP)) {
        SetEvent(stop);
        CloseHandle(stop);
    }
    if (WaitForSingleObject(listening, INFINITE) == WAIT_OBJECT_0)
        ReleaseMutex(listening);
    CloseHandle(listening);
    return true;
}

bool hold_file(const std::string& path, int hold_ms, const std::string& sharing_mode) {
    DWORD sharing = FILE_SHARE_READ;
    if (sharing_mode == "shared")
        sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    else if (sharing_mode == "no-delete")
        sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE file =
        CreateFileW(widen(path).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::puts("holding");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(hold_ms));
    CloseHandle(file);
    return true;
}

LONG WINAPI end_at_unhandled_exception(EXCEPTION_POINTERS*) {
    return EXCEPTION_EXECUTE_HANDLER; // the process ends with the exception code, no debugger
}

void die(Death death) {
    switch (death) {
    case Death::Crash:
        SetUnhandledExceptionFilter(end_at_unhandled_exception);
        RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        break;
    case Death::Kill: // as the task manager ends a process
        TerminateProcess(GetCurrentProcess(), 1);
        break;
    case Death::Terminate: // as a console program ends at Ctrl+C
        TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
        break;
    case Death::None:
        break;
    }
}

#else

std::string own_path() {
    std::string path(4096, '\0');
    const ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
    path.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return path;
}

Args arguments(int argc, char** argv) {
    return Args(argv + 1, argv + argc);
}

FILE* open_file(const std::string& path, const wchar_t* mode) {
    const std::string narrow_mode(mode, mode + std::char_traits<wchar_t>::length(mode));
    return std::fopen(path.c_str(), narrow_mode.c_str());
}

void binary_standard_streams() {}

void lock_file(FILE* file) {
    flock(fileno(file), LOCK_EX);
}

long long own_pid() {
    return getpid();
}

long long start_pipe_holder(int hold_ms) {
    const pid_t pid = fork();
    if (pid == 0) { // keeps the inherited standard output and error open while it sleeps
        std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
        _exit(0);
    }
    return pid;
}

// The Windows client alone models the server.
constexpr bool SERVER_MODELLED = false;
const Args SERVER_ARGS;
bool server_running() {
    return false;
}
bool start_server(bool) {
    return false;
}
void run_server(const std::string&, bool) {}
bool kill_server() {
    return false;
}
bool hold_file(const std::string&, int, const std::string&) {
    return false;
}

void die(Death death) {
    switch (death) {
    case Death::Crash:
        std::raise(SIGSEGV);
        break;
    case Death::Kill:
        std::raise(SIGKILL);
        break;
    case Death::Terminate:
        std::raise(SIGTERM);
        break;
    case Death::None:
        break;
    }
}

#endif

// Texts travel as "x" followed by their bytes in hex, so that none is empty or has spaces.
std::string decode(const std::string& field) {
    std::string bytes;
    for (size_t i = 1; i + 1 < field.size(); i += 2)
        bytes += static_cast<char>(std::stoi(field.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string encode(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string field = "x";
    for (const unsigned char byte : bytes) {
        field += digits[byte >> 4];
        field += digits[byte & 15];
    }
    return field;
}

std::string read_all(FILE* file) {
    std::string text;
    char buffer[4096];
    for (size_t size; (size = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, size);
    return text;
}

std::vector<std::string> fields_of(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> fields;
    for (std::string field; stream >> field;)
        fields.push_back(field);
    return fields;
}

using Reply = std::map<std::string, std::string>;

int number(const Reply& reply, const std::string& name, int fallback) {
    const auto found = reply.find(name);
    return found == reply.end() ? fallback : std::stoi(found->second);
}

std::string text(const Reply& reply, const std::string& name) {
    const auto found = reply.find(name);
    return found == reply.end() ? std::string() : decode(found->second);
}

// Script lines: "command <arg>..." followed by its "reply <name>=<value>..." lines.
bool find_replies(const std::string& script, const Args& args, std::vector<Reply>& replies) {
    std::istringstream lines(script);
    bool in_command = false, found = false;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields = fields_of(line);
        if (fields.empty())
            continue;
        if (fields[0] == "command") {
            if (found)
                break;
            Args command;
            for (size_t i = 1; i < fields.size(); ++i)
                command.push_back(decode(fields[i]));
            in_command = found = command == args;
        } else if (fields[0] == "reply" && in_command) {
            Reply reply;
            for (size_t i = 1; i < fields.size(); ++i) {
                const size_t equals = fields[i].find('=');
                reply[fields[i].substr(0, equals)] = fields[i].substr(equals + 1);
            }
            replies.push_back(reply);
        }
    }
    return found;
}

Reply pick_reply(const std::vector<Reply>& replies, int earlier_calls) {
    int turn = earlier_calls;
    for (const Reply& reply : replies) {
        const int times = number(reply, "times", 1);
        if (turn < times)
            return reply;
        turn -= times;
    }
    return replies.empty() ? Reply() : replies.back();
}

// Appends this call to the record as "<started ms> <pid> <arg>..." and returns how many
// earlier calls had the same arguments.
int record_call(const std::string& log_path, const Args& args) {
    FILE* log = open_file(log_path, L"a+b");
    if (!log)
        return 0;
    lock_file(log);
    std::fseek(log, 0, SEEK_SET);
    std::istringstream lines(read_all(log));
    int earlier_calls = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = fields_of(line);
        Args logged;
        for (size_t i = 2; i < fields.size(); ++i)
            logged.push_back(decode(fields[i]));
        earlier_calls += fields.size() >= 2 && logged == args;
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::string line = std::to_string(now.count()) + ' ' + std::to_string(own_pid());
    for (const std::string& arg : args)
        line += ' ' + encode(arg);
    line += '\n';
    std::fseek(log, 0, SEEK_END);
    std::fwrite(line.data(), 1, line.size(), log);
    std::fclose(log); // also releases the lock
    return earlier_calls;
}

void write_repeatedly(FILE* stream, const std::string& bytes, int repeat) {
    for (int i = 0; i < repeat; ++i)
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// The fields of the script's first line that begins with `word`, or none.
std::vector<std::string> script_line(const std::string& script, const std::string& word) {
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields = fields_of(line);
        if (!fields.empty() && fields[0] == word)
            return fields;
    }
    return {};
}

// Whether the script has the line "server", or "server wedged": the client then models
// the real one's server, in the second case one that never answers.
bool models_server(const std::string& script, bool& wedged) {
    const std::vector<std::string> fields = script_line(script, "server");
    wedged = fields.size() > 1 && fields[1] == "wedged";
    return !fields.empty();
}

// The script line "phone without-shell-protocol": the phone is one of Android 6 or older.
bool phone_without_shell_protocol(const std::string& script) {
    const std::vector<std::string> fields = script_line(script, "phone");
    return fields.size() > 1 && fields[1] == "without-shell-protocol";
}

// What the server says of the phone's features when none are scripted: a phone of today
// has the shell protocol, an older one lists nothing.
int answer_features(bool with_shell_protocol) {
    if (with_shell_protocol)
        std::fputs("shell_v2\ncmd\n", stdout);
    return 0;
}

// "shell WORDS..." to a phone without the shell protocol: the client sends the words,
// joined by spaces, to the phone's shell as one line, copies whatever comes back, both
// streams in one, to its standard output, and exits 0 whatever the phone did. The phone's
// shell here runs the line's commands, separated by ';', from the script ("shell" and the
// command's words), knows echo with $?, and says "not found" of anything else. A reply
// with "leaves" is the phone going away after its output: the rest of the line is lost.
int run_on_phone_without_shell_protocol(const std::string& script, const Args& args,
                                        int earlier_calls) {
    std::string line;
    for (size_t i = 1; i < args.size(); ++i)
        line += (i > 1 ? " " : "") + args[i];
    std::istringstream commands(line);
    int status = 0;
    for (std::string command; std::getline(commands, command, ';');) {
        const std::vector<std::string> words = fields_of(command);
        if (words.empty())
            continue;
        if (words[0] == "echo") {
            std::string echoed;
            for (size_t i = 1; i < words.size(); ++i) {
                std::string word = words[i];
                for (size_t at; (at = word.find("$?")) != std::string::npos;)
                    word.replace(at, 2, std::to_string(status));
                echoed += (i > 1 ? " " : "") + word;
            }
            std::printf("%s\n", echoed.c_str());
            status = 0;
            continue;
        }
        Args scripted{"shell"};
        scripted.insert(scripted.end(), words.begin(), words.end());
        std::vector<Reply> replies;
        if (!find_replies(script, scripted, replies)) {
            std::printf("/system/bin/sh: %s: not found\n", words[0].c_str());
            status = 127;
            continue;
        }
        const Reply reply = pick_reply(replies, earlier_calls);
        write_repeatedly(stdout, text(reply, "stdout") + text(reply, "stderr"), 1);
        if (const int sleep_ms = number(reply, "sleep_ms", 0); sleep_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
        die(static_cast<Death>(number(reply, "death", 0)));
        if (number(reply, "leaves", 0) != 0)
            break; // the connection is gone: nothing more comes back
        status = number(reply, "code", 0) & 0xFF;
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const Args args = arguments(argc, argv);
    if (args.size() == 2 && args[0] == HOLD_PIPES_FLAG) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(args[1])));
        return 0;
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == HOLD_FILE_FLAG)
        return hold_file(args[1], std::stoi(args[2]), args.size() == 4 ? args[3] : "") ? 0 : 1;
    binary_standard_streams();

    const std::string self = own_path();
    const std::string folder = self.substr(0, self.find_last_of("/\\") + 1);
    if (SERVER_MODELLED && args.size() >= SERVER_ARGS.size() &&
        std::equal(SERVER_ARGS.begin(), SERVER_ARGS.end(), args.begin())) {
        run_server(folder, args.size() > SERVER_ARGS.size() && args.back() == WEDGED_FLAG);
        return 0;
    }

    // Calls are recorded beside a script only: a folder without one is a user's, into
    // which the real client writes nothing.
    std::string script;
    int earlier_calls = 0;
    if (FILE* file = open_file(folder + FAKE_ADB_SCRIPT, L"rb")) {
        script = read_all(file);
        std::fclose(file);
        earlier_calls = record_call(folder + FAKE_ADB_CALLS, args);
    }
    // As the real client: always answered, whether a server runs or not.
    if (args == Args{"kill-server"}) {
        if (!kill_server())
            std::fputs("cannot connect to daemon at tcp:5037: cannot connect to 127.0.0.1:5037: "
                       "No connection could be made because the target machine actively "
                       "refused it. (10061)\n",
                       stderr);
        return 0;
    }
    bool wedged = false;
    if (SERVER_MODELLED && models_server(script, wedged) && !server_running()) {
        std::fputs("* daemon not running; starting now at tcp:5037\n", stderr);
        if (!start_server(wedged)) {
            std::fputs("* failed to start daemon\n", stderr);
            return 1;
        }
        std::fputs("* daemon started successfully\n", stderr);
    }

    const bool legacy_phone = phone_without_shell_protocol(script);
    if (legacy_phone && !args.empty() && args[0] == "shell")
        return run_on_phone_without_shell_protocol(script, args, earlier_calls);
    std::vector<Reply> replies;
    const bool scripted = find_replies(script, args, replies);
    if (!scripted && args == Args{"features"})
        return answer_features(!legacy_phone);
    if (!scripted) {
        std::string line;
        for (const std::string& arg : args)
            line += ' ' + arg;
        std::fprintf(stderr, "fake adb: no reply scripted for:%s\n", line.c_str());
        return 99;
    }
    const Reply reply = pick_reply(replies, earlier_calls);

    const int repeat = number(reply, "repeat", 1);
    write_repeatedly(stdout, text(reply, "stdout"), repeat);
    write_repeatedly(stderr, text(reply, "stderr"), repeat);
    if (const std::string error = text(reply, "client_error"); !error.empty())
        write_repeatedly(stderr, self.substr(folder.size()) + ": " + error + "\n", 1);

    if (const int hold_ms = number(reply, "hold_pipes_ms", 0); hold_ms > 0) {
        const long long pid = start_pipe_holder(hold_ms);
        if (FILE* pid_file = open_file(folder + FAKE_ADB_PIPE_HOLDER, L"wb")) {
            std::fputs(std::to_string(pid).c_str(), pid_file);
            std::fclose(pid_file);
        }
    }
    if (const int sleep_ms = number(reply, "sleep_ms", 0); sleep_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
    die(static_cast<Death>(number(reply, "death", 0)));
    return number(reply, "code", 0);
}
