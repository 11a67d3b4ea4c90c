#pragma once

#include "playstore_recovery.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

// The program's window as main sets it up, shown and exposed. The window may be closed,
// and so destroyed, by the test; whatever is left is destroyed with the fixture.
struct AppWindow {
    QPointer<QWidget> root = new QWidget;
    PlayStoreRestoreApp app{root};

    AppWindow() {
        root->show();
        if (!QTest::qWaitForWindowExposed(root))
            qFatal("the window was never exposed");
    }
    ~AppWindow() { delete root; }
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;
};

// Every text the status line painted, in order, once per change: also those shown only
// while the client ran, which a look at the label afterwards cannot see.
class StatusWatcher : public QObject {
public:
    explicit StatusWatcher(QLabel* label_to_watch)
        : label(label_to_watch) {
        label->installEventFilter(this);
    }
    QStringList painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            (painted.isEmpty() || painted.last() != label->text()))
            painted << label->text();
        return false;
    }

private:
    QLabel* label;
};

struct Countdown {
    QStringList shown;            // every text the countdown line showed
    bool gated_throughout = true; // only the exit button could be pressed while counting
};

// Presses the restore button and runs the ticks one after another, without waiting for
// the timer.
inline Countdown press_restore_and_tick(PlayStoreRestoreApp& app) {
    const QString counting = QStringLiteral(
        "플레이스토어 복구 중(약 1분정도 소요)... USB 연결이 끊기면 자동 취소됩니다.");
    Countdown countdown;
    QTest::mouseClick(app.btn_restore, Qt::LeftButton);
    while (app.countdown_running && countdown.shown.size() <= 2 * COUNTDOWN_SECONDS) {
        countdown.shown << app.countdown_label->text();
        countdown.gated_throughout &= !app.btn_adb->isEnabled() && !app.btn_restore->isEnabled() &&
                                      !app.btn_dev_option->isEnabled() &&
                                      app.btn_exit->isEnabled() && app.status->text() == counting;
        // As if the armed timer had fired: a stale one left running would tick again later,
        // from whichever event loop runs next.
        if (app.countdown_job)
            app.countdown_job->stop();
        app.update_countdown();
    }
    return countdown;
}
