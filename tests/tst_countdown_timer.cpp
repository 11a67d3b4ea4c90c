#include "app_window.h"
#include "expected.h"
#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The listings after the first two (the one before the countdown and the first tick's,
// which run back to back) each come from a timer tick.
void expect_ticks_a_second_apart(const QList<Call>& calls) {
    for (qsizetype i = 2; i < calls.size(); ++i) {
        if (calls[i].args != DEVICES || calls[i - 1].args != DEVICES)
            continue;
        const qint64 gap = calls[i].started_ms - calls[i - 1].started_ms;
        QVERIFY2(gap >= 1000, qPrintable(QStringLiteral("listing %1 came %2 ms after the one "
                                                        "before")
                                             .arg(i)
                                             .arg(gap)));
    }
}

} // namespace

class CountdownTimerTest : public QObject {
    Q_OBJECT

private slots:
    void ticks_rearm_a_new_timer_each_second();
    void cancelling_after_the_timer_fired_is_harmless();
    void closing_the_window_stops_the_countdown_data();
    void closing_the_window_stops_the_countdown();
};

void CountdownTimerTest::ticks_rearm_a_new_timer_each_second() {
    FakeAdb fake;
    fake.on(DEVICES, {{.out = LISTING_READY}});
    AppWindow window;
    PlayStoreRestoreApp& app = window.app;
    BoxRecorder boxes; // none is expected; one would say what went wrong

    QTest::mouseClick(app.btn_restore, Qt::LeftButton);
    QCOMPARE(app.countdown_label->text(), QStringLiteral("복구 실행까지 01:00"));
    QVERIFY(!app.countdown_job.isNull());
    QVERIFY(app.countdown_job->isActive());
    QVERIFY(app.countdown_job->isSingleShot());
    QCOMPARE(app.countdown_job->interval(), 1000);
    // Guarded: a new timer may be allocated where a deleted one was.
    QList<QPointer<QTimer>> handles{app.countdown_job};

    for (const QString& time : {QStringLiteral("00:59"), QStringLiteral("00:58")}) {
        QTRY_COMPARE_WITH_TIMEOUT(app.countdown_label->text(),
                                  QStringLiteral("복구 실행까지 ") + time, 5000);
        for (const QPointer<QTimer>& earlier : handles)
            QVERIFY(earlier.isNull() || earlier != app.countdown_job);
        QVERIFY(app.countdown_job->isActive());
        handles << app.countdown_job;
    }
    QCOMPARE(app.countdown_left, COUNTDOWN_SECONDS - 3);
    expect_ticks_a_second_apart(fake.calls());
    QCOMPARE(boxes.boxes, QList<Box>());
}

void CountdownTimerTest::cancelling_after_the_timer_fired_is_harmless() {
    FakeAdb fake;
    // A whole restore, then a second one whose first timer tick finds no phone.
    fake.on(DEVICES, {{.out = LISTING_READY, .times = 64 + 2}, {.out = LISTING_HEADING}});
    fake.on(ENABLE, {{.out = ENABLED}});
    fake.on(INSTALL, {{.out = INSTALLED}});
    AppWindow window;
    PlayStoreRestoreApp& app = window.app;
    BoxRecorder boxes;

    press_restore_and_tick(app);
    QCOMPARE(app.status->text(), QStringLiteral("복구 완료"));
    const QPointer<QTimer> fired_before = app.countdown_job; // kept though it has fired
    QVERIFY(!fired_before.isNull());

    QTest::mouseClick(app.btn_restore, Qt::LeftButton);
    QVERIFY(app.countdown_job != fired_before); // the first tick arms its own
    QTRY_COMPARE_WITH_TIMEOUT(app.status->text(), QStringLiteral("복구 취소됨"), 5000);
    QVERIFY(app.countdown_job.isNull());
    QCOMPARE(boxes.boxes.size(), 2);
    QCOMPARE(boxes.boxes.last().title, QStringLiteral("복구 취소"));
    QCOMPARE(boxes.boxes.last().body, CONNECTION_LOST + QStringLiteral("List of devices attached"));
    // The listing that found no phone came from the timer armed by the first tick, a second
    // later, not from one left over from the first restore.
    const QList<Call> calls = fake.calls();
    QCOMPARE(calls.size(), whole_restore_calls().size() + 3);
    QVERIFY(calls.last().started_ms - calls[calls.size() - 2].started_ms >= 1000);

    QTest::qWait(1500);
    QCOMPARE(fake.calls().size(), calls.size()); // nothing is left ticking
    QVERIFY(!app.countdown_running);
}

void CountdownTimerTest::closing_the_window_stops_the_countdown_data() {
    QTest::addColumn<bool>("by_exit_button");
    QTest::newRow("exit button") << true;
    QTest::newRow("close box") << false;
}

void CountdownTimerTest::closing_the_window_stops_the_countdown() {
    QFETCH(bool, by_exit_button);
    FakeAdb fake;
    fake.on(DEVICES, {{.out = LISTING_READY}});
    AppWindow window;
    PlayStoreRestoreApp& app = window.app;
    BoxRecorder boxes;

    QTest::mouseClick(app.btn_restore, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(app.countdown_label->text(), QStringLiteral("복구 실행까지 00:59"),
                              5000);
    QCOMPARE(boxes.boxes, QList<Box>());
    QVERIFY(app.btn_exit->isEnabled());
    if (by_exit_button)
        QTest::mouseClick(app.btn_exit, Qt::LeftButton);
    else
        window.root->close();
    const qsizetype calls = fake.calls().size();

    QTest::qWait(2500);
    QVERIFY(window.root.isNull());
    QCOMPARE(fake.calls().size(), calls);
}

QTEST_MAIN(CountdownTimerTest)
#include "tst_countdown_timer.moc"
