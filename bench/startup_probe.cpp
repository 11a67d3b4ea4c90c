// Opens a window as the program does (or a bare one of the same size) and, at its first
// paint, prints the CLOCK_MONOTONIC time in nanoseconds and the resident memory in kB,
// then quits.
#include "playstore_recovery.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

long resident_kb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            QMetaObject::invokeMethod(
                qApp,
                [now] {
                    std::printf("%lld %ld\n", now.tv_sec * 1'000'000'000LL + now.tv_nsec,
                                resident_kb());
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
    auto* root = new QWidget;
    FirstPaint first_paint;
    root->installEventFilter(&first_paint);
#if PROGRAM_WINDOW
    PlayStoreRestoreApp app(root);
#else
    root->setFixedSize(520, 330);
#endif
    root->show();
    const int status = QApplication::exec();
    delete root;
    return status;
}
