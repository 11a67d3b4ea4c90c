#pragma once

#include <QString>
#include <QStringList>

// The outcome of one run of the ADB client.
struct AdbResult {
    int code = 1;   // the client's exit status; 1 when it is missing or could not be run
    QString output; // standard output, then standard error, each trimmed
};

// The outcome of the device probe. The output is never empty.
struct DeviceCheck {
    bool connected = false;
    QString output;
};

// A client that has not exited after this long is killed and counts as failed.
inline constexpr int ADB_RUN_TIMEOUT_MS = 60'000;

QString app_dir();
QString adb_path();
bool check_adb_exists(bool show_message = true);
AdbResult run_adb(const QStringList& args);
DeviceCheck is_device_connected();

// Runs `command` in the phone's shell ("shell" followed by its words) and returns the
// phone's own exit status of it. On a phone without the shell protocol (Android 6 and
// older) the client exits 0 whatever the command did, so there the phone's shell is asked
// to print the status after the command; that line is taken out of the output again.
// Where the client cannot be run or does not answer at all, its failure is returned at
// once, without the command.
AdbResult run_adb_shell(const QStringList& command);

// The pieces of run_adb and is_device_connected that need no process.
QString decode_output(const QByteArray& bytes);
QString compose_output(const QString& standard_output, const QString& standard_error);
QStringList ready_device_serials(const QString& listing);
bool has_shell_protocol(const QString& features);

// The status that the phone's shell printed after a command, and the output without that
// line; `status` is -1 and the output unchanged when there is none (the phone went away
// while the command ran).
struct ShellStatus {
    int status = -1;
    QString output;
};
ShellStatus take_shell_status(const QString& standard_output);
