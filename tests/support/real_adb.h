#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An emulated phone (emulator/adb_device_emulator.py) listening on loopback.
class DeviceEmulator {
public:
    DeviceEmulator();
    ~DeviceEmulator();
    DeviceEmulator(const DeviceEmulator&) = delete;
    DeviceEmulator& operator=(const DeviceEmulator&) = delete;

    QString serial() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    // Each returns whether the emulator has done it.
    bool unplug() { return control(QStringLiteral("unplug")); }
    bool demand_authorisation() { return control(QStringLiteral("auth never")); }
    // A phone of Android 6 or older, from the next connection on.
    bool without_shell_protocol() { return control(QStringLiteral("protocol none")); }
    // How the phone answers a shell command line; `drop` makes it vanish while it runs.
    bool reply(const QString& command, const QString& out, const QString& err, int exit_status,
               bool drop = false);
    QStringList commands() const; // every shell command line received, in order

private:
    QByteArray read_line();
    bool control(const QString& line);
    QTemporaryDir folder;
    QProcess process;
    quint16 port = 0;
};

// The real ADB client, linked beside the test executable as adb.exe, with a server of its
// own: its own port (ANDROID_ADB_SERVER_PORT) and its own key folder (HOME), both passed
// on to every client the program starts. The server is stopped on destruction.
class RealAdb {
public:
    RealAdb();
    ~RealAdb();
    RealAdb(const RealAdb&) = delete;
    RealAdb& operator=(const RealAdb&) = delete;

    struct Run {
        int code = -1;
        QString out;
        QString err;
    };
    Run run(const QStringList& args) const; // the client itself, not through the program
    QString listing() const { return run({QStringLiteral("devices")}).out; }

    void start_server() const;
    // Connects the phone and waits until the server lists it in `state`.
    bool connect(const DeviceEmulator& phone, const QString& state) const;
    bool wait_for_state(const QString& serial, const QString& state) const;

private:
    QTemporaryDir home;
    QByteArray previous_home;
    QByteArray previous_port;
};
