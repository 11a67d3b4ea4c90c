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
    void wedged_client_is_killed_after_the_bound_data();
    void wedged_client_is_killed_after_the_bound();
};

// A client that never ends, as one whose server never answers: killed after the bound. A
// shell command is preceded by "features"; once that has waited out the bound, the command
// would wait as long again, so it is not sent.
void WaitBoundTest::wedged_client_is_killed_after_the_bound_data() {
    QTest::addColumn<bool>("shell"); // false: a plain "devices"
    QTest::newRow("devices") << false;
    QTest::newRow("a shell command, features first") << true;
}

void WaitBoundTest::wedged_client_is_killed_after_the_bound() {
    QFETCH(bool, shell);
    const Reply wedged{.out = LISTING_READY, .sleep_ms = 10 * INTENDED_BOUND_MS};
    const QStringList setting{"settings", "put", "global", "adb_enabled", "0"};
    FakeAdb fake;
    fake.on({"devices"}, {wedged});
    fake.on({"features"}, {wedged});
    for (const QStringList& command :
         {QStringList{"shell"} + setting,
          QStringList{"shell"} + setting +
              QStringList{";", "echo", "PLAYSTORE_RECOVERY_STATUS=$?"}})
        fake.on(command, {wedged});

    QElapsedTimer clock;
    clock.start();
    const AdbResult result = shell ? run_adb_shell(setting) : run_adb({"devices"});
    const qint64 waited = clock.elapsed();

    QCOMPARE(result.code, 1);
    const QString prefix = QStringLiteral("ADB 실행 실패: ");
    QVERIFY2(result.output.startsWith(prefix) && result.output.size() > prefix.size(),
             qPrintable(result.output));
    // At least the minute, and not much more: killing the client takes a moment, not
    // another minute.
    QVERIFY2(waited >= INTENDED_BOUND_MS && waited < 2 * INTENDED_BOUND_MS,
             qPrintable(QString::number(waited)));
    QCOMPARE(fake.call_args(), QList<QStringList>{{shell ? "features" : "devices"}});
}

QTEST_GUILESS_MAIN(WaitBoundTest)
#include "tst_bridge_wait_bound.moc"
