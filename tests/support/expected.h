#pragma once

// The command lines the program sends and the texts it shows, as the tests expect them.

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

inline const QStringList DEVICES{"devices"};
// Asked before every shell command: whether the phone has the shell protocol.
inline const QStringList FEATURES{"features"};
inline const QStringList ENABLE{"shell", "pm", "enable", "com.android.vending"};
inline const QStringList INSTALL{"shell", "cmd", "package", "install-existing",
                                 "com.android.vending"};
inline const QStringList DEVELOPER_OPTIONS_OFF{
    "shell", "settings", "put", "global", "development_settings_enabled", "0"};
inline const QStringList USB_DEBUGGING_OFF{"shell",  "settings",    "put",
                                           "global", "adb_enabled", "0"};

// What a phone prints when each restore command worked.
// A shell command as it is sent to a phone without the shell protocol: its shell prints the
// command's status after it.
inline QStringList with_status_line(const QStringList& shell_command) {
    return shell_command + QStringList{";", "echo", "PLAYSTORE_RECOVERY_STATUS=$?"};
}

inline const QString ENABLED = QStringLiteral("Package com.android.vending new state: enabled\n");
inline const QString INSTALLED =
    QStringLiteral("Package com.android.vending installed for user: 0\n");

inline const QString CONNECTION_LOST =
    QStringLiteral("ADB 연결이 끊겨서 복구가 취소되었습니다.\n다시 연결 후 처음부터 "
                   "진행해주세요.\n\nADB 출력:\n");

// The calls of a restore that runs to its end: a listing before the countdown, one per
// tick (sixty that show a time and the one that starts the restore), one before each
// command, and the features before each command.
inline QList<QStringList> whole_restore_calls() {
    QList<QStringList> calls(1 + 61 + 1, DEVICES);
    calls << FEATURES << ENABLE << DEVICES << FEATURES << INSTALL;
    return calls;
}

// Where the program says it looked for the client: beside the executable, written with
// backslashes on Windows.
inline QString shown_client_path() {
    QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/adb.exe");
#ifdef Q_OS_WIN
    path.replace(u'/', u'\\');
#endif
    return path;
}

inline QString missing_client_text(const QString& path = shown_client_path()) {
    return QStringLiteral("adb.exe를 찾을 수 없습니다.\n\n현재 위치:\n") + path +
           QStringLiteral("\n\nexe 또는 py 파일과 같은 폴더에 아래 파일을 넣어주세요.\n"
                          "- adb.exe\n- AdbWinApi.dll\n- AdbWinUsbApi.dll");
}

inline QString developer_options_report(int code1, const QString& content1, int code2,
                                        const QString& content2) {
    return QStringLiteral(
               "개발자 옵션 종료 명령 실행\n\ndevelopment_settings_enabled 결과 코드: ") +
           QString::number(code1) + QStringLiteral("\n내용:\n") + content1 +
           QStringLiteral("\n\nadb_enabled 결과 코드: ") + QString::number(code2) +
           QStringLiteral("\n내용:\n") + content2;
}
