/*
 * Drives two kinds of child process for tests: an emulated phone steered by text lines, and the
 * real ADB client talking to a server of its own. Each control line written to the emulator is
 * answered by one line, so writing and reading must alternate. RealAdb sets its values in the
 * process environment, so clients started during its life inherit them, and its destructor puts
 * the earlier ones back. The two halves meet in connect, which hands the phone's loopback serial
 * to the client and polls the listing.
 */
#include "real_adb.h"

#include "test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

namespace {

// Asking for port 0 makes the system pick one. The listener closes on return, which frees the
// number for the ADB server to bind.
quint16 free_port() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port on loopback");
    return server.serverPort();
}

} // namespace

DeviceEmulator::DeviceEmulator() {
    process.setProgram(QStringLiteral(PYTHON_EXECUTABLE));
    process.setArguments({QStringLiteral(DEVICE_EMULATOR_SCRIPT), folder.filePath("commands.log")});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    // The port must be known before serial() is of use, so the constructor blocks here. With "port
    // 40123", mid(5) leaves "40123"; a timeout gives an empty line and ends the test run.
    const QByteArray line = read_line();
    if (!line.startsWith("port "))
        qFatal("the device emulator said %s", line.constData());
    port = static_cast<quint16>(line.mid(5).toUInt());
}

DeviceEmulator::~DeviceEmulator() {
    process.closeWriteChannel(); // the emulator ends at the end of its input
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

// The ten seconds count anew for each piece that arrives. An empty result means timeout or a
// closed emulator, and both callers treat it as failure.
QByteArray DeviceEmulator::read_line() {
    // A line may arrive in pieces: wait for its end.
    while (!process.canReadLine())
        if (!process.waitForReadyRead(10'000))
            return {};
    return process.readLine().trimmed();
}

bool DeviceEmulator::control(const QString& line) {
    process.write(line.toUtf8() + '\n');
    const QByteArray answer = read_line();
    if (answer == "ok")
        return true;
    qWarning("the device emulator answered '%s' to %s", answer.constData(), qPrintable(line));
    return false;
}

bool DeviceEmulator::reply(const QString& command, const QString& out, const QString& err,
                           int exit_status, bool drop) {
    const QJsonObject json{{"command", command},
                           {"stdout", out},
                           {"stderr", err},
                           {"exit", exit_status},
                           {"drop", drop}};
    return control(QStringLiteral("reply ") +
                   QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
}

QStringList DeviceEmulator::commands() const {
    QFile log(folder.filePath("commands.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

RealAdb::RealAdb()
    : previous_home(qgetenv("HOME"))
    , previous_port(qgetenv("ANDROID_ADB_SERVER_PORT")) {
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("ANDROID_ADB_SERVER_PORT", QByteArray::number(free_port()));
    QFile::remove(FakeAdb::client_path());
    if (!QFile::link(QStringLiteral(REAL_ADB), FakeAdb::client_path()))
        qFatal("cannot link the real ADB client beside the test");
}

RealAdb::~RealAdb() {
    // This has to run before the environment is restored, or the command would go to whichever
    // server the earlier port names.
    run({QStringLiteral("kill-server")});
    QFile::remove(FakeAdb::client_path());
    qputenv("HOME", previous_home);
    if (previous_port.isEmpty())
        qunsetenv("ANDROID_ADB_SERVER_PORT");
    else
        qputenv("ANDROID_ADB_SERVER_PORT", previous_port);
}

RealAdb::Run RealAdb::run(const QStringList& args) const {
    QProcess client;
    client.start(QStringLiteral(REAL_ADB), args);
    // The default code of -1 marks a client that did not start, crashed or ran past thirty
    // seconds.
    if (!client.waitForFinished(30'000) || client.exitStatus() != QProcess::NormalExit)
        return {};
    return {client.exitCode(), QString::fromUtf8(client.readAllStandardOutput()),
            QString::fromUtf8(client.readAllStandardError())};
}

void RealAdb::start_server() const {
    run({QStringLiteral("start-server")});
}

bool RealAdb::connect(const DeviceEmulator& phone, const QString& state) const {
    // The exit code is ignored because the listing decides, which also lets a test wait for a
    // state other than "device".
    run({QStringLiteral("connect"), phone.serial()});
    return wait_for_state(phone.serial(), state);
}

bool RealAdb::wait_for_state(const QString& serial, const QString& state) const {
    // Escaping keeps the dots of the serial literal, and the anchors demand a whole line, so
    // waiting for "device" is not satisfied by a longer word.
    const QRegularExpression line(
        QStringLiteral("^%1\\t%2$")
            .arg(QRegularExpression::escape(serial), QRegularExpression::escape(state)),
        QRegularExpression::MultilineOption);
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired()) {
        if (line.match(listing()).hasMatch())
            return true;
        QThread::msleep(50);
    }
    return false;
}
