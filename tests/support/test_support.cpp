#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Worked out here on its own rather than through the bridge, so that the tests also
// prove the program looks for its client beside its executable.
QString in_app_dir(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QJsonObject to_json(const Reply& reply) {
    QJsonObject object{{"code", reply.code},         {"times", reply.times},
                       {"repeat", reply.repeat},     {"signal", reply.signal},
                       {"sleep_ms", reply.sleep_ms}, {"hold_pipes_ms", reply.hold_pipes_ms}};
    if (reply.out_bytes.isEmpty())
        object.insert("stdout", reply.out);
    else
        object.insert("stdout_base64", QString::fromLatin1(reply.out_bytes.toBase64()));
    if (reply.err_bytes.isEmpty())
        object.insert("stderr", reply.err);
    else
        object.insert("stderr_base64", QString::fromLatin1(reply.err_bytes.toBase64()));
    return object;
}

} // namespace

FakeAdb::FakeAdb() {
    remove_client();
    QFile::remove(in_app_dir("adb_calls.jsonl"));
    if (!QFile::copy(QStringLiteral(FAKE_ADB_BINARY), client_path()))
        qFatal("cannot place the fake ADB client at %s", qPrintable(client_path()));
    write_script();
}

FakeAdb::~FakeAdb() {
    remove_client();
}

QString FakeAdb::client_path() {
    return in_app_dir("adb.exe");
}

QString FakeAdb::file_path(const QString& name) {
    return in_app_dir(name);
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

void FakeAdb::write_script() const {
    QJsonArray script;
    for (const auto& [args, replies] : commands) {
        QJsonArray replies_json;
        for (const Reply& reply : replies)
            replies_json.append(to_json(reply));
        script.append(
            QJsonObject{{"args", QJsonArray::fromStringList(args)}, {"replies", replies_json}});
    }
    QFile file(in_app_dir("adb_script.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the fake ADB client's script");
    file.write(QJsonDocument(script).toJson());
}

QList<Call> FakeAdb::calls() const {
    QList<Call> calls;
    QFile log(in_app_dir("adb_calls.jsonl"));
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject call = QJsonDocument::fromJson(line).object();
        QStringList args;
        for (const QJsonValue& arg : call.value("args").toArray())
            args << arg.toString();
        calls.append({args, call.value("started_ms").toInteger()});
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

char* toString(const Box& box) {
    const char* kind = box.kind == BoxKind::Information ? "information" : "error";
    return QTest::toString(
        QStringLiteral("%1 box \"%2\": \"%3\"").arg(QLatin1String(kind), box.title, box.body));
}
