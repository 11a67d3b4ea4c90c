/*
 * Presses the restore button once against a fake client that answers for a ready phone, and
 * samples the countdown label until the run ends. The label texts, the box, the status and the
 * client's call log come from that one run and are compared afterwards. The answers are scripted
 * before the press, as the press itself already lists the phones.
 */
#include "app_window.h"
#include "expected.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// The whole countdown on the real timer; it takes a little over a minute.
class CountdownFullTest : public QObject {
    Q_OBJECT

private slots:
    void restore_after_the_real_countdown() {
        FakeAdb fake;
        fake.on(DEVICES, {{.out = LISTING_READY}});
        fake.on(ENABLE, {{.out = ENABLED}});
        fake.on(INSTALL, {{.out = INSTALLED}});
        AppWindow window;
        PlayStoreRestoreApp& app = window.app;
        BoxRecorder boxes;
        QStringList shown;

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(app.btn_restore, Qt::LeftButton);
        // Gives up after three times the countdown, 180 seconds for 60, so a countdown that does
        // not end fails below.
        while (app.countdown_running && clock.elapsed() < 3 * COUNTDOWN_SECONDS * 1000) {
            if (shown.isEmpty() || shown.last() != app.countdown_label->text())
                shown << app.countdown_label->text();
            QTest::qWait(20);
        }
        // The box first: when the restore went wrong, it says why.
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty(), 10000);
        QCOMPARE(boxes.boxes.first(), (Box{BoxKind::Information, QStringLiteral("복구 완료"),
                                           QStringLiteral("플레이스토어 복구가 완료되었습니다.")}));
        QCOMPARE(app.status->text(), QStringLiteral("복구 완료"));
        QVERIFY(clock.elapsed() >= COUNTDOWN_SECONDS * 1000);

        QCOMPARE(shown.size(), COUNTDOWN_SECONDS);
        QCOMPARE(shown.first(), QStringLiteral("복구 실행까지 01:00"));
        QCOMPARE(shown.last(), QStringLiteral("복구 실행까지 00:01"));
        QCOMPARE(fake.call_args(), whole_restore_calls());
        const QList<Call> calls = fake.calls();
        // Calls 0 and 1 come back to back; calls 2 to 61 wait for a timer tick, which makes 60
        // gaps.
        for (qsizetype i = 2; i <= 61; ++i)
            QVERIFY(calls[i].started_ms - calls[i - 1].started_ms >= 1000);
        QCOMPARE(boxes.boxes.size(), 1);
    }
};

QTEST_MAIN(CountdownFullTest)
#include "tst_countdown_full.moc"
