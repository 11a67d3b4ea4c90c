#include "adb_bridge.h"

#include "message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// One run of the client, its two streams apart. `ended` is false where the client could
// not be started, did not end in time or crashed: then it has said nothing of the phone.
struct ClientRun {
    int code = 1;
    QString out;
    QString err;
    bool ended = true;
};

ClientRun run_failure(const QString& error) {
    return {1, QStringLiteral("ADB 실행 실패: ") + error, QString(), false};
}

ClientRun run_client(const QStringList& args) {
    QProcess process;
    process.setProgram(adb_path());
    process.setArguments(args);
#ifdef Q_OS_WIN
    // Keeps a console window from opening for each client run, which during a countdown would
    // happen about once a second.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
#endif
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return run_failure(process.errorString());
    if (!process.waitForFinished(ADB_RUN_TIMEOUT_MS)) {
        // The error text is read before kill(), which would replace the timeout error with one
        // about a crash. The second wait lets the killed process end before QProcess is destroyed.
        const QString error = process.errorString();
        process.kill();
        process.waitForFinished();
        return run_failure(error);
    }
    // A client killed by a signal or crashed has no exit status worth reporting.
    if (process.exitStatus() != QProcess::NormalExit)
        return run_failure(process.errorString());
    return {process.exitCode(), decode_output(process.readAllStandardOutput()),
            decode_output(process.readAllStandardError())};
}

AdbResult composed(const ClientRun& run) {
    return {run.code, compose_output(run.out, run.err)};
}

const QString SHELL_STATUS_MARKER = QStringLiteral("PLAYSTORE_RECOVERY_STATUS=");

} // namespace

QString app_dir() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

// The name is adb.exe on every platform, and the PATH is not searched.
QString adb_path() {
    return QDir::toNativeSeparators(QDir(app_dir()).filePath(QStringLiteral("adb.exe")));
}

bool check_adb_exists(bool show_message) {
    const QString path = adb_path();
    if (QFileInfo::exists(path))
        return true;
    if (show_message) {
        show_message_box(nullptr, BoxKind::Error, QStringLiteral("ADB 오류"),
                         QStringLiteral("adb.exe를 찾을 수 없습니다.\n\n현재 위치:\n") + path +
                             QStringLiteral("\n\nexe 또는 py 파일과 같은 폴더에 아래 파일을 "
                                            "넣어주세요.\n- adb.exe\n- AdbWinApi.dll\n- "
                                            "AdbWinUsbApi.dll"));
    }
    return false;
}

// The pair is replaced first: "a\r\nb" becomes "a\nb", whereas replacing the lone '\r' first would
// give "a\n\nb".
QString decode_output(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes); // invalid sequences become U+FFFD
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// "x\n" and "y\n" give "x\ny". The separator depends on the trimmed text, so blank standard output
// adds no leading line, and the last trim drops the separator when standard error is only
// whitespace.
QString compose_output(const QString& standard_output, const QString& standard_error) {
    QString text;
    if (!standard_output.isEmpty())
        text += standard_output.trimmed();
    if (!standard_error.isEmpty()) {
        if (!text.isEmpty())
            text += u'\n';
        text += standard_error.trimmed();
    }
    return text.trimmed();
}

AdbResult run_adb(const QStringList& args) {
    if (!check_adb_exists(true))
        return {1, QStringLiteral("adb.exe 없음")};
    return composed(run_client(args));
}

// "R58M12AB3CD\tdevice" yields the serial, while a line whose second field is "offline" is passed
// over. Blank lines have no fields and drop out too.
QStringList ready_device_serials(const QString& listing) {
    QStringList serials;
    const QStringList lines = listing.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line is the listing's heading
        const QStringList fields = lines[i].simplified().split(u' ', Qt::SkipEmptyParts);
        if (fields.size() >= 2 && fields[1] == QLatin1String("device"))
            serials << fields[0];
    }
    return serials;
}

// Looks for the client without a box, since the countdown calls this at every tick. One ready
// device is enough, and several count as connected as well. The fallback texts keep the output
// from being empty.
DeviceCheck is_device_connected() {
    if (!check_adb_exists(false))
        return {false, QStringLiteral("adb.exe 없음")};

    const AdbResult listing = run_adb({QStringLiteral("devices")});
    if (listing.code != 0)
        return {false,
                listing.output.isEmpty() ? QStringLiteral("ADB 연결 확인 실패") : listing.output};
    if (!ready_device_serials(listing.output).isEmpty())
        return {true, listing.output};
    return {false,
            listing.output.isEmpty() ? QStringLiteral("연결된 기기가 없습니다.") : listing.output};
}

// The whole trimmed line must match, so a longer feature name that merely contains shell_v2 does
// not count.
bool has_shell_protocol(const QString& features) {
    const QStringList lines = features.split(u'\n');
    return std::any_of(lines.begin(), lines.end(),
                       [](const QString& line) { return line.trimmed() == u"shell_v2"; });
}

// "Success\nPLAYSTORE_RECOVERY_STATUS=0\n" gives status 0 and "Success\n". The pattern is tied to
// the end of the output, so a marker followed by further text is ignored, and it still matches
// when the command's output ends without a newline.
ShellStatus take_shell_status(const QString& standard_output) {
    static const QRegularExpression status_line(QRegularExpression::escape(SHELL_STATUS_MARKER) +
                                                QStringLiteral("(\\d{1,3})\\s*$"));
    const QRegularExpressionMatch match = status_line.match(standard_output);
    if (!match.hasMatch())
        return {-1, standard_output};
    return {match.captured(1).toInt(), standard_output.left(match.capturedStart())};
}

AdbResult run_adb_shell(const QStringList& command) {
    if (!check_adb_exists(true))
        return {1, QStringLiteral("adb.exe 없음")};
    const QStringList args = QStringList{QStringLiteral("shell")} + command;
    // "features" is answered by the ADB server from what the phone said when it connected;
    // nothing is sent to the phone. Where it fails (no phone, two phones), the status is
    // asked for all the same, and the command then fails as it would have on its own.
    const ClientRun features = run_client({QStringLiteral("features")});
    // A client that cannot be run, or a server that never answers, would fail the command
    // too, and only after another wait as long.
    if (!features.ended)
        return composed(features);
    if (features.code == 0 && has_shell_protocol(features.out))
        return composed(run_client(args));

    ClientRun run = run_client(args + QStringList{QStringLiteral(";"), QStringLiteral("echo"),
                                                  SHELL_STATUS_MARKER + QStringLiteral("$?")});
    const ShellStatus shell = take_shell_status(run.out);
    if (shell.status >= 0)
        return {shell.status, compose_output(shell.output, run.err)};
    // No status came back: the command's end is unknown, and that is no success.
    return {run.code != 0 ? run.code : 1, compose_output(run.out, run.err)};
}
