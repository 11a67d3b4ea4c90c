// A stand-in for the ADB client, installed as adb.exe beside the program under test.
//
// It reads its script from adb_script.json in its own folder and appends every call to
// adb_calls.jsonl there. The script maps an argument vector to a list of replies; a call
// gets the reply whose turn it is, counted over the earlier calls with the same arguments,
// and the last reply repeats. Each reply may give standard output and error (as text or
// base64 bytes, written `repeat` times), an exit code, a signal to die of, a delay before
// exiting, and a background process that keeps the output pipes open after the exit.

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QJsonArray read_calls(const QString& log_path) {
    QJsonArray calls;
    QFile log(log_path);
    if (log.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : log.readAll().split('\n'))
            if (!line.isEmpty())
                calls.append(QJsonDocument::fromJson(line).object());
    }
    return calls;
}

QJsonObject pick_reply(const QJsonArray& replies, int earlier_calls) {
    int turn = earlier_calls;
    for (const QJsonValue& value : replies) {
        const QJsonObject reply = value.toObject();
        const int times = reply.value(QLatin1String("times")).toInt(1);
        if (turn < times)
            return reply;
        turn -= times;
    }
    return replies.isEmpty() ? QJsonObject() : replies.last().toObject();
}

QByteArray stream_bytes(const QJsonObject& reply, const QString& name) {
    const QJsonValue base64 = reply.value(name + QLatin1String("_base64"));
    if (base64.isString())
        return QByteArray::fromBase64(base64.toString().toLatin1());
    return reply.value(name).toString().toUtf8();
}

void write_all(FILE* stream, const QByteArray& bytes, int repeat) {
    for (int i = 0; i < repeat; ++i)
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QDir folder(QCoreApplication::applicationDirPath());
    const QString log_path = folder.filePath(QStringLiteral("adb_calls.jsonl"));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const QJsonArray args_json = QJsonArray::fromStringList(args);

    const QJsonArray calls = read_calls(log_path);
    int earlier_calls = 0;
    for (const QJsonValue& call : calls)
        earlier_calls += call.toObject().value(QLatin1String("args")).toArray() == args_json;

    QFile log(log_path);
    if (log.open(QIODevice::Append)) {
        const QJsonObject call{{"args", args_json},
                               {"started_ms", QDateTime::currentMSecsSinceEpoch()}};
        log.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
        log.close();
    }

    QFile script_file(folder.filePath(QStringLiteral("adb_script.json")));
    script_file.open(QIODevice::ReadOnly);
    const QJsonArray commands = QJsonDocument::fromJson(script_file.readAll()).array();
    QJsonObject reply;
    bool scripted = false;
    for (const QJsonValue& value : commands) {
        const QJsonObject command = value.toObject();
        if (command.value(QLatin1String("args")).toArray() == args_json) {
            reply = pick_reply(command.value(QLatin1String("replies")).toArray(), earlier_calls);
            scripted = true;
            break;
        }
    }
    if (!scripted) {
        std::fprintf(stderr, "fake adb: no reply scripted for: %s\n", qPrintable(args.join(' ')));
        return 99;
    }

    const int repeat = reply.value(QLatin1String("repeat")).toInt(1);
    write_all(stdout, stream_bytes(reply, QStringLiteral("stdout")), repeat);
    write_all(stderr, stream_bytes(reply, QStringLiteral("stderr")), repeat);

#ifdef Q_OS_UNIX
    if (const int hold_ms = reply.value(QLatin1String("hold_pipes_ms")).toInt(); hold_ms > 0) {
        const pid_t pid = fork();
        if (pid == 0) { // keeps the inherited stdout and stderr open while it sleeps
            ::usleep(static_cast<useconds_t>(hold_ms) * 1000);
            ::_exit(0);
        }
        QFile pid_file(folder.filePath(QStringLiteral("adb_background.pid")));
        if (pid_file.open(QIODevice::WriteOnly))
            pid_file.write(QByteArray::number(pid));
    }
#endif

    if (const int sleep_ms = reply.value(QLatin1String("sleep_ms")).toInt(); sleep_ms > 0)
        QThread::msleep(static_cast<unsigned long>(sleep_ms));
    if (const int signal_number = reply.value(QLatin1String("signal")).toInt(); signal_number > 0)
        std::raise(signal_number);
    return reply.value(QLatin1String("code")).toInt(0);
}
