#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

// Worked out here on its own rather than through the bridge, so that the tests also
// prove the program looks for its client beside its executable.
QString in_app_dir(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Texts travel to and from the fake client as "x" followed by their bytes in hex.
QByteArray encode(const QByteArray& bytes) {
    return 'x' + bytes.toHex();
}

QByteArray decode(const QByteArray& field) {
    return QByteArray::fromHex(field.mid(1));
}

QByteArray script_line(const Reply& reply) {
    const QByteArray out = reply.out_bytes.isEmpty() ? reply.out.toUtf8() : reply.out_bytes;
    const QByteArray err = reply.err_bytes.isEmpty() ? reply.err.toUtf8() : reply.err_bytes;
    return QStringLiteral(
               "reply times=%1 code=%2 repeat=%3 death=%4 sleep_ms=%5 hold_pipes_ms=%6 leaves=%7 ")
               .arg(reply.times)
               .arg(reply.code)
               .arg(reply.repeat)
               .arg(int(reply.death))
               .arg(reply.sleep_ms)
               .arg(reply.hold_pipes_ms)
               .arg(int(reply.phone_leaves))
               .toLatin1() +
           "stdout=" + encode(out) + " stderr=" + encode(err) +
           " client_error=" + encode(reply.client_error.toUtf8()) + '\n';
}

void end_process(qint64 pid) {
#ifdef Q_OS_WIN
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
#else
    ::kill(static_cast<pid_t>(pid), SIGKILL);
#endif
}

} // namespace

FakeAdb::FakeAdb() {
    remove_client();
    // A record left from an earlier fixture would shift every reply's turn.
    for (const char* name : {FAKE_ADB_CALLS, FAKE_ADB_PIPE_HOLDER})
        if (QFile::exists(in_app_dir(name)) && !QFile::remove(in_app_dir(name)))
            qFatal("cannot remove the fake ADB client's %s", name);
    // The build puts the client's binary beside each test executable.
    if (!QFile::copy(in_app_dir(QStringLiteral(FAKE_ADB_FILE_NAME)), client_path()))
        qFatal("cannot place the fake ADB client at %s", qPrintable(client_path()));
    write_script();
}

FakeAdb::~FakeAdb() {
    if (const qint64 pid = pipe_holder())
        end_process(pid);
    QFile::remove(in_app_dir(FAKE_ADB_PIPE_HOLDER));
    remove_client();
}

QString FakeAdb::client_path() {
    return in_app_dir("adb.exe");
}

QString FakeAdb::file_path(const QString& name) {
    return in_app_dir(name);
}

qint64 FakeAdb::pipe_holder() const {
    QFile file(in_app_dir(FAKE_ADB_PIPE_HOLDER));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

void FakeAdb::remove_client() {
    const QString path = client_path();
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void FakeAdb::on(const QStringList& args, const QList<Reply>& replies) {
    commands.append({args, replies});
    write_script();
}

void FakeAdb::phone_without_shell_protocol() {
    without_shell_protocol = true;
    write_script();
}

void FakeAdb::write_script() const {
    QByteArray script = without_shell_protocol ? "phone without-shell-protocol\n" : "";
    for (const auto& [args, replies] : commands) {
        script += "command";
        for (const QString& arg : args)
            script += ' ' + encode(arg.toUtf8());
        script += '\n';
        for (const Reply& reply : replies)
            script += script_line(reply);
    }
    QFile file(in_app_dir(FAKE_ADB_SCRIPT));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(script) != script.size())
        qFatal("cannot write the fake ADB client's script");
}

// Each line of the record: "<started ms> <process id> <arg>...".
QList<Call> FakeAdb::calls() const {
    QList<Call> calls;
    QFile log(in_app_dir(FAKE_ADB_CALLS));
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2)
            continue;
        QStringList args;
        for (qsizetype i = 2; i < fields.size(); ++i)
            args << QString::fromUtf8(decode(fields[i]));
        calls.append({args, fields[0].toLongLong()});
    }
    return calls;
}

QList<QStringList> FakeAdb::call_args() const {
    QList<QStringList> args;
    for (const Call& call : calls())
        args << call.args;
    return args;
}

BoxRecorder::BoxRecorder() {
    previous = set_message_box_handler(
        [this](QWidget*, BoxKind kind, const QString& title, const QString& body) {
            boxes.append({kind, title, body});
        });
}

BoxRecorder::~BoxRecorder() {
    set_message_box_handler(previous);
}

// The whole text, on one line: QTest::toString of a QString would cut it off after about
// a hundred characters, before the part of a box that says what went wrong.
char* toString(const Box& box) {
    const char* kind = box.kind == BoxKind::Information ? "information" : "error";
    QString body = box.body;
    body.replace(u'\n', QStringLiteral("\\n"));
    return qstrdup(
        QStringLiteral("%1 box \"%2\": \"%3\"").arg(QLatin1String(kind), box.title, body).toUtf8());
}
