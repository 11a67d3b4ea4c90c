#pragma once

#include "fake_adb_script.h"
#include "message_box.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

inline const QString LISTING_HEADING = QStringLiteral("List of devices attached\n");
inline const QString LISTING_READY =
    QStringLiteral("List of devices attached\nR58M12AB3CD\tdevice\n\n");
inline const QString LISTING_OTHER_READY =
    QStringLiteral("List of devices attached\nemulator-5554\tdevice\n\n");

// One answer of the fake client; see fake_adb_main.cpp.
struct Reply {
    QString out;
    QString err;
    // The client's own error, such as "device offline", written after err as the client
    // writes it: after its file name ("adb.exe: device offline").
    QString client_error;
    int code = 0;
    int times = 1;        // how many calls in a row get this reply
    QByteArray out_bytes; // raw standard output, used instead of `out` when not empty
    QByteArray err_bytes;
    int repeat = 1; // how often each stream is written
    Death death = Death::None;
    int sleep_ms = 0;
    int hold_pipes_ms = 0; // how long a background process keeps the output pipes open
    // A phone without the shell protocol goes away after its output: the rest of the
    // command line is not run, and the client exits 0 all the same.
    bool phone_leaves = false;
};

struct Call {
    QStringList args;
    qint64 started_ms = 0;
};

// The fake ADB client, placed as adb.exe beside the test executable, where the program
// looks for the real one. Each instance starts from an empty script and call record, and
// ends a background process left holding the pipes.
class FakeAdb {
public:
    FakeAdb();
    ~FakeAdb();
    FakeAdb(const FakeAdb&) = delete;
    FakeAdb& operator=(const FakeAdb&) = delete;

    void on(const QStringList& args, const QList<Reply>& replies);
    void remove_client(); // as if adb.exe had never been put there
    // The phone is one of Android 6 or older: see fake_adb_main.cpp.
    void phone_without_shell_protocol();
    static QString client_path();
    static QString file_path(const QString& name); // a file beside the client
    qint64 pipe_holder() const; // the background process's id, or 0 when none was started
    QList<Call> calls() const;
    QList<QStringList> call_args() const;

private:
    void write_script() const;
    QList<QPair<QStringList, QList<Reply>>> commands;
    bool without_shell_protocol = false;
};

struct Box {
    BoxKind kind;
    QString title;
    QString body;
    bool operator==(const Box&) const = default;
};

// Records message boxes instead of opening them, for as long as it lives.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    QList<Box> boxes;

private:
    MessageBoxHandler previous;
};

char* toString(const Box& box); // for QCOMPARE
