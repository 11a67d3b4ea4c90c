#pragma once

#include <QStringList>

inline const QStringList DEVICES{"devices"};
inline const QStringList ENABLE{"shell", "pm", "enable", "com.android.vending"};
inline const QStringList INSTALL{"shell", "cmd", "package", "install-existing",
                                 "com.android.vending"};

// What a phone prints when each command worked.
inline const QString ENABLED = QStringLiteral("Package com.android.vending new state: enabled\n");
inline const QString INSTALLED =
    QStringLiteral("Package com.android.vending installed for user: 0\n");

inline const QString CONNECTION_LOST =
    QStringLiteral("ADB 연결이 끊겨서 복구가 취소되었습니다.\n다시 연결 후 처음부터 "
                   "진행해주세요.\n\nADB 출력:\n");

// The listings of a restore that runs to its end: one before the countdown, one per tick
// (sixty that show a time and the one that starts the restore), one before each command.
inline QList<QStringList> whole_restore_calls() {
    QList<QStringList> calls(1 + 61 + 1, DEVICES);
    calls << ENABLE << DEVICES << INSTALL;
    return calls;
}
