#include "adb_bridge.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QTest>

// Kept apart from the other bridge tests because it waits out the whole bound.
// The bound is a minute: a phone may take that long over install-existing, and a shorter
// one would report a restore that works as failed. Written out here, not taken from the
// bridge, so that a bound made shorter or longer there fails the test.
constexpr int INTENDED_BOUND_MS = 60'000;

class WaitBoundTest : public QObject {
    Q_OBJECT

private slots:
    void wedged_client_is_killed_after_the_bound() {
        FakeAdb fake;
        fake.on({"devices"}, {{.out = LISTING_READY, .sleep_ms = 10 * INTENDED_BOUND_MS}});

        QElapsedTimer clock;
        clock.start();
        const AdbResult result = run_adb({"devices"});
        const qint64 waited = clock.elapsed();

        QCOMPARE(result.code, 1);
        const QString prefix = QStringLiteral("ADB 실행 실패: ");
        QVERIFY2(result.output.startsWith(prefix) && result.output.size() > prefix.size(),
                 qPrintable(result.output));
        // At least the minute, and not much more: killing the client takes a moment, not
        // another minute.
        QVERIFY2(waited >= INTENDED_BOUND_MS && waited < 2 * INTENDED_BOUND_MS,
                 qPrintable(QString::number(waited)));
        QCOMPARE(fake.call_args(), QList<QStringList>{{"devices"}});
    }
};

QTEST_GUILESS_MAIN(WaitBoundTest)
#include "tst_bridge_wait_bound.moc"
