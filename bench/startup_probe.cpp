// Opens a window as the program does (or the same without its icon, or a bare one: one
// label with the program's title, of the same size) and, at its first paint, prints the
// wall-clock time in nanoseconds since the Unix epoch and the resident memory in kB, then
// quits. On X11 and on Windows the first paint comes once the window is mapped and exposed.
#include "playstore_recovery.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>
#endif

namespace {

long resident_kb() {
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<long>(counters.WorkingSetSize / 1024);
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
#endif
}

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
            QMetaObject::invokeMethod(
                qApp,
                [now] {
                    std::printf("%lld %ld\n", now, resident_kb());
                    std::fflush(stdout);
                    QApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool seen = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The program's window deletes itself once it is closed, as the quit closes it.
    QPointer<QWidget> root = new QWidget;
    FirstPaint first_paint;
    root->installEventFilter(&first_paint);
#if PROGRAM_WINDOW
    PlayStoreRestoreApp app(root);
#if WITHOUT_ICON // what the window icon costs: it is decoded only once the window is shown
    root->setWindowIcon(QIcon());
#endif
#else
    const QString title = QStringLiteral("플레이 스토어 복구 프로그램");
    root->setWindowTitle(title);
    new QLabel(title, root);
    root->setFixedSize(520, 330);
#endif
    root->show();
    const int status = QApplication::exec();
    delete root.data();
    return status;
}
