// The guide for users (packaging/사용법.txt.in) quotes what the window shows. This runs the
// program with the fake client in each situation the guide speaks of, records what each
// button then shows, and holds every quotation of the guide against that record: a quoted
// text must be one the program shows, and shown by the button and in the situation the
// guide ties it to. Texts of the phone, of Windows and of the installer are listed apart.

#include "app_window.h"
#include "expected.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// What one press showed: the titles and bodies of its boxes, each line of a body, the
// status line's texts and the countdown's.
struct Shown {
    enum Role { Other, Title, FirstLine, Status, ClientError };
    QString situation;
    QString button;
    QString text;
    // What of the window the text is: a box's title or first line, the status, or a line of a
    // box that is the ADB client's own error.
    Role role = Other;
};

struct Situation {
    QString name;
    bool client_present = true;
    QList<QPair<QStringList, QList<Reply>>> script;
    bool shell_protocol = true; // false: a phone of Android 6 or older
    bool client_runs = true;    // false: adb.exe is there but no program, as a damaged copy
};

const QString PHONE_ONLY = LISTING_READY;
const QString DAEMON_STARTED = QStringLiteral("* daemon not running; starting now at tcp:5037\n"
                                              "* daemon started successfully\n");
const QString PHONE_AND_EMULATOR =
    QStringLiteral("List of devices attached\nR58M12AB3CD\tdevice\nemulator-5554\tdevice\n\n");

// The settings commands answer as a phone does when both are written: with nothing.
QList<QPair<QStringList, QList<Reply>>>
with_settings(QList<QPair<QStringList, QList<Reply>>> script, const Reply& settings = {}) {
    script.append({DEVELOPER_OPTIONS_OFF, {settings}});
    script.append({USB_DEBUGGING_OFF, {settings}});
    return script;
}

QList<Situation> situations() {
    const Reply enabled{.out = ENABLED};
    const Reply installed{.out = INSTALLED};
    // The client's own errors, which it writes after its file name.
    const auto refused = [](const QString& error) {
        return Reply{.client_error = error, .code = 1};
    };
    return {
        {QStringLiteral("no client"), false, {}},
        {QStringLiteral("client cannot run"), true, {}, true, false},
        {QStringLiteral("no phone"), true,
         with_settings({{DEVICES, {{.out = LISTING_HEADING}}}},
                       refused(QStringLiteral("no devices/emulators found")))},
        {QStringLiteral("unauthorized"), true,
         with_settings(
             {{DEVICES,
               {{.out =
                     QStringLiteral("List of devices attached\nR58M12AB3CD\tunauthorized\n\n")}}}},
             refused(QStringLiteral("device unauthorized.\nThis adb server's "
                                    "$ADB_VENDOR_KEYS is not set\nTry 'adb kill-server' if that "
                                    "seems wrong.\nOtherwise check for a confirmation dialog on "
                                    "your device.")))},
        {QStringLiteral("offline"), true,
         with_settings(
             {{DEVICES,
               {{.out = QStringLiteral("List of devices attached\nR58M12AB3CD\toffline\n\n")}}}},
             refused(QStringLiteral("device offline")))},
        {QStringLiteral("phone ready"), true,
         with_settings(
             {{DEVICES, {{.out = PHONE_ONLY}}}, {ENABLE, {enabled}}, {INSTALL, {installed}}})},
        {QStringLiteral("server started"), true,
         with_settings(
             {{DEVICES, {{.out = PHONE_ONLY, .err = DAEMON_STARTED}, {.out = PHONE_ONLY}}},
              {ENABLE, {enabled}},
              {INSTALL, {installed}}})},
        // The first press on a computer starts the client's server: its notices follow the
        // listing.
        {QStringLiteral("server started, no phone"), true,
         with_settings(
             {{DEVICES,
               {{.out = LISTING_HEADING, .err = DAEMON_STARTED}, {.out = LISTING_HEADING}}}},
             refused(QStringLiteral("no devices/emulators found")))},
        // An emulator's older client and ours end each other's server.
        {QStringLiteral("another program's server"), true,
         with_settings({{DEVICES,
                         {{.err = QStringLiteral("adb server version (39) doesn't match this "
                                                 "client (41); killing...\n"
                                                 "* failed to start daemon\n"),
                           .client_error = QStringLiteral("cannot connect to daemon"),
                           .code = 1}}}},
                       refused(QStringLiteral("cannot connect to daemon")))},
        {QStringLiteral("phone and emulator"), true,
         with_settings({{DEVICES, {{.out = PHONE_AND_EMULATOR}}},
                        {ENABLE, {refused(QStringLiteral("more than one device/emulator"))}},
                        {INSTALL, {refused(QStringLiteral("more than one device/emulator"))}}},
                       refused(QStringLiteral("more than one device/emulator")))},
        // Some makers' phones (Xiaomi's, until a setting of theirs is on) refuse the
        // settings commands: the phone's settings tool ends with 255.
        {QStringLiteral("settings refused"), true,
         with_settings(
             {{DEVICES, {{.out = PHONE_ONLY}}}, {ENABLE, {enabled}}, {INSTALL, {installed}}},
             {.err = QStringLiteral(
                  "Exception occurred while executing 'put':\n"
                  "java.lang.SecurityException: Permission denial: writing to settings "
                  "requires:android.permission.WRITE_SECURE_SETTINGS\n"
                  "\tat com.android.providers.settings.SettingsProvider."
                  "enforceWritePermission(SettingsProvider.java:2303)\n"),
              .code = 255})},
        {QStringLiteral("no Play Store on the phone"), true,
         with_settings({{DEVICES, {{.out = PHONE_ONLY}}},
                        {ENABLE,
                         {{.err = QStringLiteral("Exception occurred while executing 'enable':\n"
                                                 "java.lang.IllegalArgumentException: Unknown "
                                                 "package: com.android.vending\n"),
                           .code = 255}}},
                        {INSTALL,
                         {{.out = QStringLiteral("Package com.android.vending doesn't exist\n"),
                           .code = 1}}}})},
        // Its shell has no "cmd": the reinstall command is not found.
        {QStringLiteral("Android 6 or older"), true,
         with_settings({{DEVICES, {{.out = PHONE_ONLY}}}, {ENABLE, {enabled}}}), false},
        {QStringLiteral("unplugged during the countdown"), true,
         with_settings({{DEVICES, {{.out = PHONE_ONLY, .times = 31}, {.out = LISTING_HEADING}}}})},
        {QStringLiteral("unplugged after the first command"), true,
         with_settings({{DEVICES, {{.out = PHONE_ONLY, .times = 63}, {.out = LISTING_HEADING}}},
                        {ENABLE, {enabled}},
                        {INSTALL, {installed}}})},
    };
}

// The ADB client writes its own errors after its file name, as Google's client does on
// Windows ("adb.exe: device offline"; older clients write "error:" there instead). The guide
// quotes the words after it, without the full stop that some end with.
QString client_error_prefix() {
    return QFileInfo(FakeAdb::client_path()).fileName() + QStringLiteral(": ");
}

QList<Shown> press(const Situation& situation, const QString& button) {
    FakeAdb fake;
    for (const auto& [args, replies] : situation.script)
        fake.on(args, replies);
    if (!situation.client_present)
        fake.remove_client();
    if (!situation.client_runs) {
        fake.remove_client();
        QFile client(FakeAdb::client_path());
        if (!client.open(QIODevice::WriteOnly) || client.write("not a program\n") < 0)
            qFatal("cannot write a damaged adb.exe");
    }
    if (!situation.shell_protocol)
        fake.phone_without_shell_protocol();
    AppWindow window;
    PlayStoreRestoreApp& app = window.app;
    StatusWatcher status(app.status);
    BoxRecorder boxes;

    QList<QPair<QString, Shown::Role>> texts;
    if (button == app.btn_restore->text())
        for (const QString& text : press_restore_and_tick(app).shown)
            texts.append({text, Shown::Other});
    else if (button == app.btn_adb->text())
        QTest::mouseClick(app.btn_adb, Qt::LeftButton);
    else
        QTest::mouseClick(app.btn_dev_option, Qt::LeftButton);
    for (const QString& text : status.painted + QStringList{app.status->text()})
        texts.append({text, Shown::Status});
    for (const Box& box : boxes.boxes) {
        texts.append({box.title, Shown::Title});
        texts.append({box.body, Shown::Other});
        const QStringList lines = box.body.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            texts.append({lines[i].trimmed(), i == 0 ? Shown::FirstLine
                                              : lines[i].startsWith(client_error_prefix())
                                                  ? Shown::ClientError
                                                  : Shown::Other});
    }

    QList<Shown> shown;
    QSet<QString> seen;
    for (const auto& [text, role] : texts)
        if (!text.isEmpty() && !seen.contains(QString::number(role) + text)) {
            seen << QString::number(role) + text;
            shown.append({situation.name, button, text, role});
        }
    return shown;
}

// The first steps must begin within the lines that Notepad shows at first on a laptop's
// screen.
const QString FIRST_STEPS = QStringLiteral("처음 쓰는 순서");
const int FIRST_SCREEN_LINES = 30;

// The guide's headings whose quotations and examples speak of some situations only.
const QList<QPair<QString, QStringList>> HEADING_SITUATIONS{
    {FIRST_STEPS, {QStringLiteral("phone ready"), QStringLiteral("server started")}},
    {QStringLiteral("\"ADB 실행 실패\"가 나올 때"), {QStringLiteral("client cannot run")}},
    {QStringLiteral("[개발자옵션 종료]에 \"오류\" 창이 나올 때"),
     {QStringLiteral("no client"), QStringLiteral("client cannot run"), QStringLiteral("no phone"),
      QStringLiteral("unauthorized"), QStringLiteral("offline"),
      QStringLiteral("server started, no phone"), QStringLiteral("another program's server"),
      QStringLiteral("phone and emulator"), QStringLiteral("settings refused")}},
    {QStringLiteral("\"ADB 연결 실패\" 창에 device로 끝나는 줄이 없을 때"),
     {QStringLiteral("no phone"), QStringLiteral("offline"),
      QStringLiteral("server started, no phone")}},
    {QStringLiteral("목록에 unauthorized가 나올 때"), {QStringLiteral("unauthorized")}},
    {QStringLiteral("\"adb.exe 없음\"이나 \"adb.exe를 찾을 수 없습니다.\"가 나올 때"),
     {QStringLiteral("no client")}},
    {QStringLiteral("목록에 device로 끝나는 줄이 두 줄 이상일 때"),
     {QStringLiteral("phone and emulator")}},
    {QStringLiteral("\"복구 취소\" 창이 나올 때"),
     {QStringLiteral("unplugged during the countdown"),
      QStringLiteral("unplugged after the first command")}},
    {QStringLiteral("\"복구 오류\" 창이 나올 때"),
     {QStringLiteral("phone and emulator"), QStringLiteral("no Play Store on the phone"),
      QStringLiteral("Android 6 or older")}},
    {QStringLiteral("\"복구 완료\"인데 Play 스토어가 보이지 않을 때"),
     {QStringLiteral("phone ready")}},
    {QStringLiteral("목록 뒤에 daemon이나 server가 들어간 영어 줄이 나올 때"),
     {QStringLiteral("server started"), QStringLiteral("server started, no phone"),
      QStringLiteral("another program's server")}},
};

// Quoted texts that are not the program's, and whose they are. The installer's are also
// held against its script.
const QString INSTALLER = QStringLiteral("installer");
const QList<QPair<QString, QString>> OTHERS_TEXTS{
    {QStringLiteral("USB 디버깅을 허용하시겠습니까?"), QStringLiteral("phone")},
    {QStringLiteral("이 컴퓨터에서 항상 허용"), QStringLiteral("phone")},
    {QStringLiteral("Play 스토어"), QStringLiteral("phone")},
    {QStringLiteral("Windows의 PC 보호"), QStringLiteral("Windows")},
    {QStringLiteral("(응답 없음)"), QStringLiteral("Windows")},
    {QStringLiteral("Qt6Core.dll이(가) 없어 코드 실행을 진행할 수 없습니다."),
     QStringLiteral("Windows")},
    {QStringLiteral("SDK Platform-Tools for Windows"), QStringLiteral("Google's download page")},
    {QStringLiteral("Google USB Driver"), QStringLiteral("Google's download page")},
    {QStringLiteral("삼성 안드로이드 USB 드라이버"), QStringLiteral("Samsung's download page")},
    {QStringLiteral("플레이 스토어 복구 프로그램이 실행 중입니다."), INSTALLER},
    {QStringLiteral("다른 프로그램이 이 폴더의 파일을 사용 중입니다."), INSTALLER},
    {QStringLiteral("[작업 끝내기]를 누른 뒤 [다시 시도]를 누르세요."), INSTALLER},
    {QStringLiteral("이 폴더에는 다른 프로그램이나 파일이 있습니다."), INSTALLER},
    {QStringLiteral("설치된 폴더의 안이나 바깥 폴더에는 설치할 수 없습니다."), INSTALLER},
    {QStringLiteral("다음 파일을 쓸 수 없습니다."), INSTALLER},
    {QStringLiteral("플레이 스토어 복구 프로그램은 Windows 10(1809) 이상에서만 실행됩니다."),
     INSTALLER},
    {QStringLiteral("ADB 서버를 끝내지 못했습니다."), INSTALLER},
    {QStringLiteral("플레이 스토어 복구 프로그램을 제거했습니다."), INSTALLER},
    {QStringLiteral("다음 파일을 옮기지 못해서 설치하지 않았습니다."), INSTALLER},
    {QStringLiteral("이 폴더에 파일을 쓸 수 없어서 설치하지 않았습니다."), INSTALLER},
    {QStringLiteral("아무것도 설치하지 않았습니다."), INSTALLER},
    {QStringLiteral("설치하지 않았습니다. 아무것도 바꾸지 않았습니다."), INSTALLER},
    {QStringLiteral("폴더 경로가 너무 깁니다."), INSTALLER},
    {QStringLiteral("폴더는 C:\\로 시작하는 전체 경로로 지정하세요."), INSTALLER},
    {QStringLiteral("드라이브의 맨 위(예: C:\\)에는 설치할 수 없습니다."), INSTALLER},
    {QStringLiteral("프로그램 폴더에 있던 다음 파일은 지우지 않고 남겨 두었습니다."), INSTALLER},
    {QStringLiteral("다음 파일을 지우지 못해서 제거하지 않았습니다."), INSTALLER},
    {QStringLiteral("이전 상태로 되돌리다가 다음 파일을 제자리에 옮기지 못했습니다."), INSTALLER},
    {QStringLiteral("디스크 공간이 부족해서 파일을 쓰지 못했습니다."), INSTALLER},
    {QStringLiteral("플레이 스토어 복구 프로그램의 설치 또는 제거가 이미 진행 중입니다."),
     INSTALLER},
    {QStringLiteral("이 폴더의 설치 기록 파일이 손상되어 있어서 쓰지 않습니다."), INSTALLER},
    {QStringLiteral("멈춘 설치나 제거의 기록 파일이 손상되어 있어서 아무것도 바꾸지 않았습니다."),
     INSTALLER},
    {QStringLiteral("설치하지 못했습니다"), INSTALLER},
    {QStringLiteral("바탕 화면 바로 가기"), INSTALLER},
    {QStringLiteral("사용법 보기"), INSTALLER},
};

// The installer script's !define names and their texts.
QMap<QString, QString> script_defines(const QString& script) {
    QMap<QString, QString> defines;
    static const QRegularExpression define(QStringLiteral("^!define (\\w+) \"([^\"]*)\""),
                                           QRegularExpression::MultilineOption);
    for (const auto& match : define.globalMatch(script))
        defines[match.captured(1)] = match.captured(2);
    return defines;
}

QString with_defines(QString text, const QMap<QString, QString>& defines) {
    for (auto it = defines.cbegin(); it != defines.cend(); ++it)
        text.replace(QStringLiteral("${%1}").arg(it.key()), it.value());
    return text;
}

// The installer's texts: its script's strings with its !define names put in, cut at its
// line breaks.
QSet<QString> installer_texts(const QString& script) {
    const QMap<QString, QString> defines = script_defines(script);
    QSet<QString> texts;
    static const QRegularExpression string(QStringLiteral("\"([^\"\\n]*)\""));
    for (const auto& match : string.globalMatch(script)) {
        const QString text = with_defines(match.captured(1), defines);
        for (const QString& piece : text.split(QStringLiteral("$\\r$\\n")))
            texts << piece.trimmed();
    }
    return texts;
}

struct Quotation {
    int line = 0; // where its paragraph, list item or heading begins
    QString text;
    QString heading;
    QStringList sentence_buttons; // the buttons its sentence names
    QStringList block_buttons;    // the buttons its paragraph or list item names
};

const QStringList BUTTONS{QStringLiteral("adb 연결"), QStringLiteral("플레이스토어 복구"),
                          QStringLiteral("개발자옵션 종료"), QStringLiteral("프로그램종료")};

QStringList buttons_named(const QString& text) {
    static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]]+)\\]"));
    QStringList named;
    for (const auto& match : bracketed.globalMatch(text))
        if (BUTTONS.contains(match.captured(1)) && !named.contains(match.captured(1)))
            named << match.captured(1);
    return named;
}

// The display width of a line as a terminal or Notepad with a Korean font shows it: Hangul
// and other wide characters take two columns.
int columns(const QString& line) {
    int width = 0;
    for (const char32_t c : line.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

const int MAX_COLUMNS = 80;

// The quotations of one paragraph, list item or heading, its lines joined by spaces. A
// quotation, a section name or a button broken over two lines cannot be found with a
// viewer's search.
void read_block(const QStringList& block, int line, const QString& heading,
                QList<Quotation>& quotations, QList<QPair<int, QString>>& sections,
                QStringList& faults) {
    const QString joined = block.join(u' ');
    if (joined.count(u'"') % 2 != 0) {
        faults << QStringLiteral("line %1: a quotation mark without its pair").arg(line);
        return;
    }
    static const QRegularExpression latin_last(
        QStringLiteral("[A-Za-z](?:[A-Za-z0-9.+-]*[A-Za-z0-9+-])?$"));
    static const QRegularExpression latin_first(QStringLiteral("^\\(?[A-Za-z]"));
    for (qsizetype i = 0; i < block.size(); ++i) {
        const QString& text = block[i];
        const QString at = QStringLiteral("line %1: ").arg(line + i);
        if (i > 0 && latin_last.match(block[i - 1]).hasMatch() &&
            latin_first.match(text).hasMatch())
            faults << at + QStringLiteral("an English name broken over two lines");
        if (text.count(u'"') % 2 != 0)
            faults << at + QStringLiteral("a quotation broken over two lines");
        if (text.count(u'\'') % 2 != 0)
            faults << at + QStringLiteral("a section name broken over two lines");
        if (text.count(u'[') != text.count(u']'))
            faults << at + QStringLiteral("a button or menu name broken over two lines");
    }
    static const QRegularExpression section(QStringLiteral("'([^']+)'"));
    for (const auto& match : section.globalMatch(joined))
        sections.append({line, match.captured(1)});
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    // Sentences are cut with the quotations masked, as these end in full stops of their own.
    QStringList texts;
    QString masked = joined;
    for (const auto& match : quoted.globalMatch(joined)) {
        masked.replace(match.captured(0), QStringLiteral("\x01%1\x02").arg(texts.size()));
        texts << match.captured(1);
    }
    static const QRegularExpression sentence_end(QStringLiteral("(?<=[.?!])\\s+"));
    for (const QString& sentence : masked.split(sentence_end)) {
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (sentence.contains(QStringLiteral("\x01%1\x02").arg(i)))
                quotations.append(
                    {line, texts[i], heading, buttons_named(sentence), buttons_named(masked)});
    }
}

// An indented block, and the label on the line before it: "창에 나오는 글:" for texts a
// screen shows, "입력할 명령:" for commands to type.
const QString SCREEN_LABEL = QStringLiteral("창에 나오는 글:");
const QString COMMAND_LABEL = QStringLiteral("입력할 명령:");
struct Example {
    int line = 0;
    QString label;
    QString heading;
    QStringList lines;
};

// The guide as plain text that reads as Markdown: setext and "###" headings, paragraphs,
// list items ("- ", "1) ") and indented blocks after a blank line (commands, examples),
// whose double quotes are the shell's, not quotations.
struct GuideLine {
    QString heading;
    QString text;
};
struct GuideText {
    QList<Quotation> quotations;
    QSet<QString> headings;
    QList<Example> examples;
    QList<GuideLine> lines;         // every line, as Notepad's search meets it, with its heading
    QMap<QString, int> first_lines; // heading → the line where the first text under it begins
    QList<QPair<int, QString>> sections; // the sections named ('…'), with their lines
};

GuideText read_guide(const QString& guide, QStringList& faults) {
    QStringList lines = guide.split(u'\n');
    for (QString& line : lines)
        line.remove(u'\r').remove(QChar(0xFEFF));
    static const QRegularExpression underline(QStringLiteral("^(=+|-+)$"));
    static const QRegularExpression list_item(QStringLiteral("^\\s*(-|\\d+\\))\\s"));

    GuideText read;
    QString heading;
    QStringList block;
    int block_line = 0;
    QString last_prose_line;
    const auto flush = [&] {
        if (!block.isEmpty())
            read_block(block, block_line, heading, read.quotations, read.sections, faults);
        block.clear();
    };
    bool after_blank = true;
    bool in_example = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int number = int(i + 1);
        if (line.trimmed().isEmpty()) {
            flush();
            after_blank = true;
            in_example = false;
            continue;
        }
        const bool setext = i + 1 < lines.size() && underline.match(lines[i + 1]).hasMatch();
        if (!in_example && after_blank && line.startsWith(QStringLiteral("    ")) && !setext) {
            in_example = true;
            read.examples.append({number, last_prose_line, heading, {}});
        }
        if (in_example) { // a command may be wider than a line: it cannot be wrapped
            read.examples.last().lines << line.simplified();
            read.lines.append({heading, line.simplified()});
            continue;
        }
        if (setext || line.startsWith(u'#'))
            read.lines.append(
                {line.startsWith(u'#') ? line.section(u' ', 1).trimmed() : line.trimmed(),
                 line.trimmed()});
        else
            read.lines.append({heading, line.trimmed()});
        after_blank = false;
        last_prose_line = line.trimmed();
        QString shown = line;
        shown.replace(QStringLiteral("@PROJECT_VERSION@"), QStringLiteral(PROJECT_VERSION_TEXT));
        if (columns(shown) > MAX_COLUMNS)
            faults << QStringLiteral("line %1: %2 columns wide, more than %3")
                          .arg(number)
                          .arg(columns(shown))
                          .arg(MAX_COLUMNS);
        if (setext || line.startsWith(u'#')) {
            flush();
            heading = line.startsWith(u'#') ? line.section(u' ', 1).trimmed() : line.trimmed();
            read.headings << heading;
            block_line = number;
            block << heading;
            flush();
            i += setext ? 1 : 0;
            continue;
        }
        if (list_item.match(line).hasMatch())
            flush();
        if (block.isEmpty())
            block_line = number;
        if (!read.first_lines.contains(heading))
            read.first_lines.insert(heading, number);
        block << line.trimmed();
    }
    flush();
    return read;
}

QStringList situations_of(const QString& heading) {
    for (const auto& [known, names] : HEADING_SITUATIONS)
        if (known == heading)
            return names;
    return {};
}

// The texts a stuck user searches the guide for: every box title, the first line of every
// box, every status line. Each must stand on one line of the guide under a heading for a
// situation it is shown in. Where a text goes on with the system's own words (a Qt error),
// its fixed words before them are what is searched.
const QStringList FIXED_BEFORE_SYSTEM_TEXT{QStringLiteral("ADB 실행 실패")};
// Texts that must be answered under one heading of their own.
const QList<QPair<QString, QString>> ANSWERED_UNDER{
    {QStringLiteral("플레이스토어 복구 중 오류가 발생했습니다."),
     QStringLiteral("\"복구 오류\" 창이 나올 때")},
};

QString searched(const QString& text) {
    for (const QString& fixed : FIXED_BEFORE_SYSTEM_TEXT)
        if (text.startsWith(fixed + QStringLiteral(": ")))
            return fixed;
    if (text.startsWith(client_error_prefix())) {
        QString words = text.mid(client_error_prefix().size());
        if (words.endsWith(u'.'))
            words.chop(1);
        return words;
    }
    return text;
}

QString where(const Shown& shown) {
    return QStringLiteral("[%1] in \"%2\"").arg(shown.button, shown.situation);
}

// What is wrong with the guide's quotations, given what the program showed.
QStringList guide_faults(const QString& guide, const QList<Shown>& record,
                         const QSet<QString>& always_shown, const QSet<QString>& installer) {
    QStringList faults;
    const GuideText read = read_guide(guide, faults);
    for (const auto& [heading, names] : HEADING_SITUATIONS)
        if (!read.headings.contains(heading))
            faults << QStringLiteral("no heading \"%1\", of which the check knows").arg(heading);
    for (const auto& [line, name] : read.sections)
        if (!read.headings.contains(name))
            faults << QStringLiteral("line %1: '%2' names no section of the guide")
                          .arg(line)
                          .arg(name);
    // A new user opens the guide for the first steps: they begin on the screen it opens at.
    if (const int first_step = read.first_lines.value(FIRST_STEPS); first_step > FIRST_SCREEN_LINES)
        faults << QStringLiteral("line %1: the first steps begin below the first %2 lines")
                      .arg(first_step)
                      .arg(FIRST_SCREEN_LINES);

    for (const Example& example : read.examples) {
        if (example.label != SCREEN_LABEL && example.label != COMMAND_LABEL) {
            faults << QStringLiteral(
                          "line %1: an indented block without \"%2\" or \"%3\" before it")
                          .arg(example.line)
                          .arg(SCREEN_LABEL, COMMAND_LABEL);
            continue;
        }
        if (example.label != SCREEN_LABEL)
            continue;
        const QStringList situations = situations_of(example.heading);
        for (qsizetype i = 0; i < example.lines.size(); ++i) {
            const QString& text = example.lines[i];
            const bool shown = std::any_of(record.begin(), record.end(), [&](const Shown& entry) {
                return entry.text.simplified() == text &&
                       (situations.isEmpty() || situations.contains(entry.situation));
            });
            const bool others = std::any_of(OTHERS_TEXTS.begin(), OTHERS_TEXTS.end(),
                                            [&](const auto& entry) { return entry.first == text; });
            if (!shown && !others)
                faults << QStringLiteral("line %1: \"%2\", a screen's text, is not shown%3")
                              .arg(example.line + i)
                              .arg(text,
                                   situations.isEmpty()
                                       ? QString()
                                       : QStringLiteral(" under \"%1\"").arg(example.heading));
        }
    }

    for (const Quotation& quotation : read.quotations) {
        const QString& text = quotation.text;
        const QString at = QStringLiteral("line %1: \"%2\"").arg(quotation.line).arg(text);
        if (always_shown.contains(text))
            continue;
        QList<Shown> shown;
        for (const Shown& entry : record)
            if (entry.text == text || searched(entry.text) == text)
                shown << entry;
        const auto other = std::find_if(OTHERS_TEXTS.begin(), OTHERS_TEXTS.end(),
                                        [&](const auto& entry) { return entry.first == text; });
        if (shown.isEmpty()) {
            if (other == OTHERS_TEXTS.end())
                faults << at + QStringLiteral(" is not shown by the program, nor another's text");
            else if (other->second == INSTALLER && !installer.contains(text))
                faults << at + QStringLiteral(" is not shown by the installer");
            continue;
        }

        const QStringList situations = situations_of(quotation.heading);
        const auto shown_by = [&](const QString& button) {
            return std::any_of(shown.begin(), shown.end(), [&](const Shown& entry) {
                return (button.isEmpty() || entry.button == button) &&
                       (situations.isEmpty() || situations.contains(entry.situation));
            });
        };
        QStringList places;
        for (const Shown& entry : shown)
            places << where(entry);
        const QString shown_at = QStringLiteral(", but it is shown by %1").arg(places.join(", "));
        const QString scope = situations.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" under \"%1\"").arg(quotation.heading);
        if (!quotation.sentence_buttons.isEmpty()) {
            for (const QString& button : quotation.sentence_buttons)
                if (!shown_by(button))
                    faults << at + QStringLiteral(" is said to follow [%1]%2").arg(button, scope) +
                                  shown_at;
        } else if (!quotation.block_buttons.isEmpty()) {
            if (std::none_of(quotation.block_buttons.begin(), quotation.block_buttons.end(),
                             shown_by))
                faults << at +
                              QStringLiteral(" is said to follow [%1]%2")
                                  .arg(quotation.block_buttons.join("] or ["), scope) +
                              shown_at;
        } else if (!shown_by(QString())) {
            faults << at + QStringLiteral(" is said to be shown%1").arg(scope) + shown_at;
        }
    }
    return faults;
}

QStringList unanswered(const GuideText& read, const QList<Shown>& record) {
    QMap<QString, QSet<QString>> shown_in; // text → the situations it is shown in
    for (const Shown& entry : record)
        if (entry.role != Shown::Other)
            shown_in[searched(entry.text)] << entry.situation;
    QStringList faults;
    for (auto it = shown_in.cbegin(); it != shown_in.cend(); ++it) {
        const bool answered =
            std::any_of(read.lines.begin(), read.lines.end(), [&](const GuideLine& line) {
                if (!line.text.contains(it.key()))
                    return false;
                const QStringList situations = situations_of(line.heading);
                return std::any_of(situations.begin(), situations.end(),
                                   [&](const QString& name) { return it.value().contains(name); });
            });
        if (!answered) {
            QStringList situations = it.value().values();
            situations.sort();
            faults << QStringLiteral("\"%1\", shown in \"%2\", stands on no line under a "
                                     "heading for those")
                          .arg(it.key(), situations.join(QStringLiteral("\", \"")));
        }
    }
    for (const auto& [text, heading] : ANSWERED_UNDER)
        if (std::none_of(read.lines.begin(), read.lines.end(), [&](const GuideLine& line) {
                return line.heading == heading && line.text.contains(text);
            }))
            faults << QStringLiteral("\"%1\" stands on no line under \"%2\"").arg(text, heading);
    return faults;
}

// The installer's and the uninstaller's boxes, each as its fixed lines (a line with a
// variable in it by its fixed words): the text of each MessageBox and refusal, each text it
// puts into a box through a variable (StrCpy), and NSIS's own texts that it replaces
// (LangString).
QList<QStringList> installer_boxes(const QString& script) {
    const QMap<QString, QString> defines = script_defines(script);
    static const QRegularExpression box(
        // A box may stand in a LogicLib test of the button pressed: ${IfNot} ${Cmd} `MessageBox …`.
        QStringLiteral("^\\s*(?:\\$\\{\\w+\\}\\s+\\$\\{Cmd\\}\\s+`)?"
                       "(?:MessageBox \\S+|!insertmacro (?:REFUSE|NOT_WHOLE)|"
                       "LangString \\^\\w+ \\$\\{LANG_KOREAN\\}|StrCpy \\$\\w+) \"([^\"]*)\""),
        QRegularExpression::MultilineOption);
    static const QRegularExpression hangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}]"));
    QList<QStringList> boxes;
    for (const auto& match : box.globalMatch(script)) {
        const QString text = with_defines(match.captured(1), defines);
        if (!text.contains(hangul))
            continue;
        // A line with a variable in it counts by its fixed words.
        static const QRegularExpression variable(QStringLiteral("\\$\\{?\\w+\\}?"));
        QStringList lines;
        for (const QString& piece : text.split(QStringLiteral("$\\r$\\n")))
            for (const QString& words : piece.split(variable))
                if (words.trimmed().size() >= 5 && words.contains(hangul))
                    lines << words.trimmed();
        if (!lines.isEmpty())
            boxes << lines;
    }
    return boxes;
}

// A box is answered when its first line, the one that says what happened, stands on a line
// of the guide.
QStringList unanswered_boxes(const GuideText& read, const QList<QStringList>& boxes) {
    QStringList faults;
    for (const QStringList& box : boxes)
        if (std::none_of(read.lines.begin(), read.lines.end(),
                         [&](const GuideLine& line) { return line.text.contains(box.first()); }))
            faults << QStringLiteral("the installer's box \"%1\" has no line in the guide")
                          .arg(box.first());
    return faults;
}

QString read_text(const char* path) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", path);
    return QString::fromUtf8(file.readAll());
}

} // namespace

class GuideTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void the_guide_quotes_only_what_is_shown_where_it_says();
    void false_quotations_are_found_data();
    void false_quotations_are_found();
    void the_guide_answers_every_box_and_status();
    void missing_answers_are_found_data();
    void missing_answers_are_found();

private:
    QList<Shown> record;
    QSet<QString> always_shown;
    QSet<QString> installer;
    QList<QStringList> boxes; // the installer's
};

void GuideTest::initTestCase() {
    {
        AppWindow window;
        always_shown = {window.root->windowTitle(), window.app.status->text()};
        for (const QPushButton* button : {window.app.btn_adb, window.app.btn_restore,
                                          window.app.btn_dev_option, window.app.btn_exit})
            always_shown << button->text();
    }
    for (const Situation& situation : situations()) {
        for (const QString& button : BUTTONS.first(3)) {
            const QList<Shown> shown = press(situation, button);
            QVERIFY2(!shown.isEmpty(), qPrintable(situation.name + " showed nothing"));
            record << shown;
        }
    }
    QString script; // the template and the files it includes
    const QDir scripts(QStringLiteral(INSTALLER_SCRIPTS));
    for (const QString& name : scripts.entryList(QDir::Files, QDir::Name))
        script += read_text(qPrintable(scripts.filePath(name))) + u'\n';
    installer = installer_texts(script);
    boxes = installer_boxes(script);
    // A reader that found next to none would pass any guide.
    QVERIFY2(boxes.size() > 15, qPrintable(QString::number(boxes.size())));
    QVERIFY(installer.contains(QStringLiteral("플레이 스토어 복구 프로그램이 실행 중입니다.")));
}

void GuideTest::the_guide_quotes_only_what_is_shown_where_it_says() {
    const QString guide = read_text(GUIDE_SOURCE);
    QStringList faults;
    const GuideText read = read_guide(guide, faults);
    // A reader that found next to nothing would pass any guide.
    QVERIFY2(read.quotations.size() > 30, qPrintable(QString::number(read.quotations.size())));
    faults = guide_faults(guide, record, always_shown, installer);
    if (!faults.isEmpty())
        QFAIL(qPrintable(QStringLiteral("the guide:\n") + faults.join(u'\n')));
}

void GuideTest::false_quotations_are_found_data() {
    QTest::addColumn<QString>("guide");
    QTest::addColumn<QString>("fault");        // empty: none
    QTest::addColumn<bool>("installer_known"); // false: as if its script said nothing

    // A guide the check knows of each heading of, and the faults' line numbers after it.
    QString headings;
    for (const auto& [heading, names] : HEADING_SITUATIONS)
        headings += QStringLiteral("### %1\n\n").arg(heading);
    const auto at = [first = int(headings.count(u'\n')) + 1](int line) {
        return QStringLiteral("line %1: ").arg(first + line);
    };

    const QString no_client =
        QStringLiteral("### \"adb.exe 없음\"이나 \"adb.exe를 찾을 수 없습니다.\"가 나올 때\n\n");
    QTest::newRow("what the program shows, where it shows it")
        << headings + no_client +
               QStringLiteral("- [adb 연결]: \"ADB 연결 실패\" 창에 \"adb.exe 없음\"이 나옵니다.\n"
                              "- [개발자옵션 종료]: \"ADB 오류\" 창이 두 번 나옵니다. 창에는\n"
                              "  \"adb.exe를 찾을 수 없습니다.\"가 나옵니다.\n")
        << QString() << true;
    QTest::newRow("a text the program never shows")
        << headings + QStringLiteral("[adb 연결]을 누르면 \"ADB 파일 없음\" 창이 나옵니다.\n")
        << at(0) +
               QStringLiteral("\"ADB 파일 없음\" is not shown by the program, nor another's text")
        << true;
    QTest::newRow("a box that another button opens")
        << headings + no_client +
               QStringLiteral("[adb 연결]을 누르면 \"ADB 오류\" 창이\n\"adb.exe를 찾을 수 "
                              "없습니다.\"라고 알립니다.\n")
        << at(2) +
               QStringLiteral("\"ADB 오류\" is said to follow [adb 연결] under \"\"adb.exe "
                              "없음\"이나 \"adb.exe를 찾을 수 없습니다.\"가 나올 때\", but it is "
                              "shown by [개발자옵션 종료] in \"no client\"")
        << true;
    QTest::newRow("a box that the situation does not bring")
        << headings + no_client + QStringLiteral("이때는 \"복구 오류\" 창이 나옵니다.\n")
        << at(2) +
               QStringLiteral("\"복구 오류\" is said to be shown under \"\"adb.exe 없음\"이나 "
                              "\"adb.exe를 찾을 수 없습니다.\"가 나올 때\", but it is shown by "
                              "[플레이스토어 복구] in \"phone and "
                              "emulator\", [플레이스토어 복구] in \"no Play Store on the phone\", "
                              "[플레이스토어 복구] in \"Android 6 or older\"")
        << true;
    const QString installer_box =
        QStringLiteral("\"플레이 스토어 복구 프로그램이 실행 중입니다.\" 창이 나옵니다.\n");
    QTest::newRow("the phone's, Windows' and the installer's texts")
        << headings +
               QStringLiteral("\"Play 스토어\"를 찾고, \"Windows의 PC 보호\" 창을 봅니다.\n") +
               installer_box
        << QString() << true;
    QTest::newRow("an installer text the installer does not show")
        << headings + installer_box
        << at(0) +
               QStringLiteral("\"플레이 스토어 복구 프로그램이 실행 중입니다.\" is not shown by "
                              "the installer")
        << false;
    QTest::newRow("a heading the check knows of, renamed")
        << QStringLiteral("### ADB 서버 이야기\n")
        << QStringLiteral("no heading \"목록 뒤에 daemon이나 server가 들어간 영어 줄이 나올 때\", "
                          "of which the "
                          "check knows")
        << true;
    QTest::newRow("a quotation mark without its pair")
        << headings + QStringLiteral("\"ADB 연결 실패 창이 나옵니다.\n")
        << at(0) + QStringLiteral("a quotation mark without its pair") << true;
    QTest::newRow("quotation marks in a command are the shell's")
        << headings + QStringLiteral("입력할 명령:\n\n    sudo adduser \"$USER\" plugdev\n")
        << QString() << true;
    QTest::newRow("a part of a text the program shows")
        << headings + QStringLiteral("[adb 연결]을 누르면 \"ADB 연결 실\" 창이 나옵니다.\n")
        << at(0) + QStringLiteral("\"ADB 연결 실\" is not shown by the program, nor another's text")
        << true;
    const QString cancelled = QStringLiteral("### \"복구 취소\" 창이 나올 때\n\n");
    QTest::newRow("a sentence naming two buttons, of which one shows it")
        << headings + cancelled +
               QStringLiteral("[플레이스토어 복구]나 [adb 연결]을 누르면 \"복구 취소\" 창이 "
                              "나옵니다.\n")
        << at(2) +
               QStringLiteral("\"복구 취소\" is said to follow [adb 연결] under \"\"복구 "
                              "취소\" 창이 나올 때\", but it is shown by [플레이스토어 복구] in "
                              "\"unplugged during the countdown\", [플레이스토어 복구] in "
                              "\"unplugged after the first command\"")
        << true;
    QTest::newRow("the button that shows it, in another situation than the heading's")
        << headings + no_client +
               QStringLiteral("[플레이스토어 복구]를 누르면 \"복구 오류\" 창이 나옵니다.\n")
        << at(2) + QStringLiteral(
                       "\"복구 오류\" is said to follow [플레이스토어 복구] under "
                       "\"\"adb.exe 없음\"이나 \"adb.exe를 찾을 수 없습니다.\"가 나올 때\", "
                       "but it is shown by [플레이스토어 복구] in \"phone and emulator\", "
                       "[플레이스토어 복구] in \"no Play Store on the phone\", [플레이스토어 "
                       "복구] in \"Android 6 or older\"")
        << true;
    QTest::newRow("a quotation broken over two lines")
        << headings + QStringLiteral("[adb 연결]을 누르면 \"ADB 연결\n실패\" 창이 나옵니다.\n")
        << at(0) + QStringLiteral("a quotation broken over two lines") << true;
    QTest::newRow("a quotation broken on a paragraph's later line")
        << headings + QStringLiteral("[adb 연결]을 누르면 창이 뜨고,\n그 창에는 \"ADB 연결\n"
                                     "실패\"가 나옵니다.\n")
        << at(1) + QStringLiteral("a quotation broken over two lines") << true;
    QTest::newRow("a section name broken over two lines")
        << headings + QStringLiteral("아래 '받을\n파일'을 보세요.\n")
        << at(0) + QStringLiteral("a section name broken over two lines") << true;
    QTest::newRow("a section the guide has")
        << headings + QStringLiteral("아래 '처음 쓰는 순서'를 보세요.\n") << QString() << true;
    QTest::newRow("a section the guide does not have")
        << headings + QStringLiteral("아래 '처음 쓸 때'를 보세요.\n")
        << at(0) + QStringLiteral("'처음 쓸 때' names no section of the guide") << true;
    QTest::newRow("a menu name broken over two lines")
        << headings + QStringLiteral("[모두 압축\n풀기...]를 고릅니다.\n")
        << at(0) + QStringLiteral("a button or menu name broken over two lines") << true;
    QTest::newRow("an English name broken over two lines")
        << headings +
               QStringLiteral("삼성의 USB 드라이버(Samsung Android USB\nDriver)를 설치합니다.\n")
        << at(1) + QStringLiteral("an English name broken over two lines") << true;
    QTest::newRow("a sentence that ends in English, and the next")
        << headings +
               QStringLiteral("Windows 8.1이나 32비트 Windows.\nARM 프로세서의 Windows 10.\n")
        << QString() << true;
    const QString first_steps = QStringLiteral("### 처음 쓰는 순서\n\n1) 받기\n");
    QTest::newRow("the first steps below the first screen")
        << QStringLiteral("앞말.\n").repeated(28) + first_steps + headings
        << QStringLiteral("line 31: the first steps begin below the first 30 lines") << true;
    QTest::newRow("the first steps on the first screen's last line")
        << QStringLiteral("앞말.\n").repeated(27) + first_steps + headings << QString() << true;
    const QString report_failed =
        QStringLiteral("### [개발자옵션 종료]에 \"오류\" 창이 나올 때\n\n");
    QTest::newRow("a client's error by the words after its name")
        << headings + report_failed +
               QStringLiteral("내용에 \"device offline\"이 있으면 연결이 불안정합니다.\n")
        << QString() << true;
    QTest::newRow("a client's error with another client's name")
        << headings + report_failed +
               QStringLiteral("내용에 \"adb: device offline\"이 있으면 연결이 불안정합니다.\n")
        << at(2) +
               QStringLiteral("\"adb: device offline\" is not shown by the program, nor another's "
                              "text")
        << true;
    QTest::newRow("a line of Hangul wider than 80 columns")
        << headings + QString(40, QChar(0xAC00)) + QStringLiteral("가나\n")
        << at(0) + QStringLiteral("84 columns wide, more than 80") << true;
    QTest::newRow("an indented command wider than 80 columns is kept whole")
        << headings + QStringLiteral("입력할 명령:\n\n    ") + QString(100, u'x') + u'\n'
        << QString() << true;
    QTest::newRow("an indented block without its label")
        << headings + QStringLiteral("다음을 입력합니다.\n\n    adb kill-server\n")
        << at(2) + QStringLiteral("an indented block without \"창에 나오는 글:\" or \"입력할 "
                                  "명령:\" before it")
        << true;
    const QString listing = QStringLiteral("창에 나오는 글:\n\n    List of devices attached\n");
    const QString any_situation = QStringLiteral("### 예\n\n");
    QTest::newRow("a listing the program shows")
        << headings + any_situation + listing + QStringLiteral("    R58M12AB3CD    unauthorized\n")
        << QString() << true;
    QTest::newRow("a listing the program does not show")
        << headings + any_situation + listing + QStringLiteral("    R58M12AB3CD    unauthorised\n")
        << at(5) + QStringLiteral("\"R58M12AB3CD unauthorised\", a screen's text, is not shown")
        << true;
    QTest::newRow("the first press's notices, in another situation")
        << headings + QStringLiteral("### 목록에 unauthorized가 나올 때\n\n") + listing +
               QStringLiteral("    * daemon started successfully\n")
        << at(5) + QStringLiteral("\"* daemon started successfully\", a screen's text, is not "
                                  "shown under \"목록에 unauthorized가 나올 때\"")
        << true;
}

void GuideTest::false_quotations_are_found() {
    QFETCH(QString, guide);
    QFETCH(QString, fault);
    QFETCH(bool, installer_known);
    const QStringList faults =
        guide_faults(guide, record, always_shown, installer_known ? installer : QSet<QString>());
    if (fault.isEmpty())
        QCOMPARE(faults, QStringList());
    else
        QVERIFY2(faults.contains(fault), qPrintable(faults.join(u'\n')));
}

void GuideTest::the_guide_answers_every_box_and_status() {
    QStringList faults;
    const GuideText read = read_guide(read_text(GUIDE_SOURCE), faults);
    faults = unanswered(read, record) + unanswered_boxes(read, boxes);
    if (!faults.isEmpty())
        QFAIL(qPrintable(QStringLiteral("the guide:\n") + faults.join(u'\n')));
}

// The guide itself, with one answer taken out or moved.
void GuideTest::missing_answers_are_found_data() {
    QTest::addColumn<QString>("from");  // a line of the guide, taken out
    QTest::addColumn<QString>("under"); // where it is put instead; empty: nowhere
    QTest::addColumn<QString>("fault");

    QTest::newRow("a status line without an answer")
        << QStringLiteral("\"복구 중 오류 발생\"") << QString()
        << QStringLiteral("\"복구 중 오류 발생\", shown in \"Android 6 or older\", \"no Play Store "
                          "on the phone\", \"phone and emulator\", stands on no line under a "
                          "heading for those");
    QTest::newRow("an answer under another situation's heading")
        << QStringLiteral("\"복구 취소됨\"") << QStringLiteral("### \"복구 오류\" 창이 나올 때")
        << QStringLiteral("\"복구 취소됨\", shown in \"unplugged after the first command\", "
                          "\"unplugged during the countdown\", stands on no line under a heading "
                          "for those");
    QTest::newRow("the restore's error box under the two-devices heading only")
        << QStringLiteral("\"플레이스토어 복구 중 오류가 발생했습니다.\"")
        << QStringLiteral("### 목록에 device로 끝나는 줄이 두 줄 이상일 때")
        << QStringLiteral("\"플레이스토어 복구 중 오류가 발생했습니다.\" stands on no line under "
                          "\"\"복구 오류\" 창이 나올 때\"");
    QTest::newRow("a client's error without an answer")
        << QStringLiteral("\"device offline\"") << QString()
        << QStringLiteral("\"device offline\", shown in \"offline\", stands on no line under a "
                          "heading for those");
    QTest::newRow("a box's title without an answer")
        << QStringLiteral("\"ADB 오류\"") << QString()
        << QStringLiteral("\"ADB 오류\", shown in \"no client\", stands on no line under a heading "
                          "for those");
    QTest::newRow("a box's first line without an answer")
        << QStringLiteral("\"연결된 기기가 없어서 복구를 시작할 수 없습니다.\"") << QString()
        << QStringLiteral(
               "\"연결된 기기가 없어서 복구를 시작할 수 없습니다.\", shown in \"another "
               "program's server\", \"client cannot run\", \"no client\", \"no phone\", "
               "\"offline\", \"server started, no phone\", \"unauthorized\", stands on no "
               "line under a heading for those");
    QTest::newRow("the installer's own text for a full disk without an answer")
        << QStringLiteral("\"디스크 공간이 부족해서 파일을 쓰지 못했습니다.\"") << QString()
        << QStringLiteral(
               "the installer's box \"디스크 공간이 부족해서 파일을 쓰지 못했습니다.\" has no "
               "line in the guide");
    QTest::newRow("the box of a put-back that failed without an answer")
        << QStringLiteral("\"이전 상태로 되돌리다가 다음 파일을 제자리에 옮기지 못했습니다.\"")
        << QString()
        << QStringLiteral(
               "the installer's box \"이전 상태로 되돌리다가 다음 파일을 제자리에 옮기지 "
               "못했습니다.\" has no line in the guide");
    QTest::newRow("a box whose text a variable holds without an answer")
        << QStringLiteral("\"이 폴더에는 다른 프로그램이나 파일이 있습니다.\"") << QString()
        << QStringLiteral(
               "the installer's box \"이 폴더에는 다른 프로그램이나 파일이 있습니다.\" has no "
               "line in the guide");
    QTest::newRow("a box that asks to retry without an answer")
        << QStringLiteral("\"다른 프로그램이 이 폴더의 파일을 사용 중입니다.\"") << QString()
        << QStringLiteral(
               "the installer's box \"다른 프로그램이 이 폴더의 파일을 사용 중입니다.\" has no "
               "line in the guide");
    QTest::newRow("an installer's box without an answer")
        << QStringLiteral("\"이 폴더에 파일을 쓸 수 없어서 설치하지 않았습니다.\"") << QString()
        << QStringLiteral("the installer's box \"이 폴더에 파일을 쓸 수 없어서 설치하지 "
                          "않았습니다.\" has no line in the guide");
}

void GuideTest::missing_answers_are_found() {
    QFETCH(QString, from);
    QFETCH(QString, under);
    QFETCH(QString, fault);
    QStringList lines = read_text(GUIDE_SOURCE).split(u'\n');
    QStringList taken;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(from))
            taken << lines.takeAt(i--);
    QVERIFY2(!taken.isEmpty(), qPrintable(from));
    if (!under.isEmpty()) {
        const qsizetype heading = lines.indexOf(under);
        QVERIFY2(heading >= 0, qPrintable(under));
        for (const QString& line : taken)
            lines.insert(heading + 2, line);
    }
    QStringList faults;
    const GuideText read = read_guide(lines.join(u'\n'), faults);
    faults = unanswered(read, record) + unanswered_boxes(read, boxes);
    QVERIFY2(faults.contains(fault), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(GuideTest)
#include "tst_guide.moc"
