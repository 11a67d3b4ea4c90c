/*
 * Drives the restore from the button press to its last message box against a scripted client,
 * FakeAdb, so that a phone can go away at an exact call. A test scripts the replies, builds the
 * window and its recorders, presses restore and ticks the countdown, then compares status texts,
 * boxes, countdown texts and client calls. The expected numbers rest on one count: one listing at
 * the press, one for each of 61 ticks, one before the enable command and one before install.
 * Replies must be scripted before the press, as it already asks for a listing.
 */
#include "app_window.h"
#include "expected.h"
#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// A restore that ended, was cancelled or never began must leave all four usable, the exit button
// included.
bool all_buttons_enabled(const PlayStoreRestoreApp& app) {
    return app.btn_adb->isEnabled() && app.btn_restore->isEnabled() &&
           app.btn_dev_option->isEnabled() && app.btn_exit->isEnabled();
}

const QString COUNTING =
    QStringLiteral("플레이스토어 복구 중(약 1분정도 소요)... USB 연결이 끊기면 자동 취소됩니다.");
const QString ENABLING = QStringLiteral("Play Store 활성화 중...");
const QString INSTALLING = QStringLiteral("Play Store 재설치 처리 중...");

// What the label shows in an undisturbed run: 60 entries from 01:00 to 00:01. Zero is left out,
// since the tick that finds no seconds left goes on to the commands instead of showing a time.
QStringList full_countdown() {
    QStringList shown;
    for (int left = COUNTDOWN_SECONDS; left > 0; --left)
        shown << QStringLiteral("복구 실행까지 ") + PlayStoreRestoreApp::format_time(left);
    return shown;
}

} // namespace

class RestoreTest : public QObject {
    Q_OBJECT

private slots:
    void format_time_data();
    void format_time();
    void no_ready_phone_at_the_start_data();
    void no_ready_phone_at_the_start();
    void whole_restore_data();
    void whole_restore();
    void swapped_phone_does_not_cancel();
    void unplugged_during_the_countdown_data();
    void unplugged_during_the_countdown();
    void unplugged_between_the_commands();
    void phone_without_shell_protocol_data();
    void phone_without_shell_protocol();
};

void RestoreTest::format_time_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("one minute") << 60 << QStringLiteral("01:00");
    QTest::newRow("59") << 59 << QStringLiteral("00:59");
    QTest::newRow("1") << 1 << QStringLiteral("00:01");
    QTest::newRow("0") << 0 << QStringLiteral("00:00");
    // Minutes are not turned into hours and may take more than two digits: 3601 is 60 * 60 + 1,
    // and 6005 is 100 * 60 + 5.
    QTest::newRow("an hour and a second") << 3601 << QStringLiteral("60:01");
    QTest::newRow("three digits of minutes") << 6005 << QStringLiteral("100:05");
}

void RestoreTest::format_time() {
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(PlayStoreRestoreApp::format_time(seconds), text);
}

void RestoreTest::no_ready_phone_at_the_start_data() {
    QTest::addColumn<bool>("client_present");
    QTest::addColumn<QString>("output");
    QTest::newRow("no phone") << true << QStringLiteral("List of devices attached");
    QTest::newRow("no client") << false << QStringLiteral("adb.exe 없음");
}

void RestoreTest::no_ready_phone_at_the_start() {
    QFETCH(bool, client_present);
    QFETCH(QString, output);
    FakeAdb fake;
    fake.on(DEVICES, {{.out = LISTING_HEADING}});
    // Without a client the scripted listing is never asked for; the box then carries the program's
    // own text in place of the listing.
    if (!client_present)
        fake.remove_client();
    AppWindow window;
    BoxRecorder boxes;

    QTest::mouseClick(window.app.btn_restore, Qt::LeftButton);
    QVERIFY(!window.app.countdown_running);
    QCOMPARE(window.app.status->text(), QStringLiteral("ADB 연결 실패"));
    QCOMPARE(window.app.countdown_label->text(), QString());
    const Box expected{BoxKind::Error, QStringLiteral("ADB 연결 실패"),
                       QStringLiteral("연결된 기기가 없어서 복구를 시작할 수 없습니다.\n\nADB "
                                      "출력:\n") +
                           output};
    QCOMPARE(boxes.boxes, QList<Box>{expected});
    QCOMPARE(fake.call_args().size(), client_present ? 1 : 0);
    QVERIFY(all_buttons_enabled(window.app));
}

// Success needs status 0 and an answer from both commands, so each row but the first expects the
// same error status and box.
void RestoreTest::whole_restore_data() {
    QTest::addColumn<int>("enable_code");
    QTest::addColumn<QString>("enable_output");
    QTest::addColumn<int>("install_code");
    QTest::addColumn<QString>("install_output");
    QTest::addColumn<QString>("status");
    QTest::addColumn<Box>("box");

    const Box done{BoxKind::Information, QStringLiteral("복구 완료"),
                   QStringLiteral("플레이스토어 복구가 완료되었습니다.")};
    const Box failed{BoxKind::Error, QStringLiteral("복구 오류"),
                     QStringLiteral("플레이스토어 복구 중 오류가 발생했습니다.")};
    const QString error_status = QStringLiteral("복구 중 오류 발생");
    QTest::newRow("both succeed") << 0 << ENABLED << 0 << INSTALLED << QStringLiteral("복구 완료")
                                  << done;
    QTest::newRow("only enable fails") << 1 << QStringLiteral("Error: java.lang.SecurityException")
                                       << 0 << INSTALLED << error_status << failed;
    QTest::newRow("only install fails")
        << 0 << ENABLED << 255 << QStringLiteral("Error: unknown package") << error_status
        << failed;
    QTest::newRow("both fail") << 1 << QString() << 1 << QString() << error_status << failed;
    // What the client answers when the phone vanished while the command ran.
    QTest::newRow("enable answered status 0 and nothing else")
        << 0 << QString() << 0 << INSTALLED << error_status << failed;
    QTest::newRow("install answered status 0 and nothing else")
        << 0 << ENABLED << 0 << QString() << error_status << failed;
}

void RestoreTest::whole_restore() {
    QFETCH(int, enable_code);
    QFETCH(QString, enable_output);
    QFETCH(int, install_code);
    QFETCH(QString, install_output);
    QFETCH(QString, status);
    QFETCH(Box, box);

    FakeAdb fake;
    // A single reply serves all 64 listings of a full run, as the last one scripted repeats.
    fake.on(DEVICES, {{.out = LISTING_READY}});
    fake.on(ENABLE, {{.out = enable_output, .code = enable_code}});
    fake.on(INSTALL, {{.out = install_output, .code = install_code}});
    AppWindow window;
    StatusWatcher statuses(window.app.status);
    BoxRecorder boxes;

    const Countdown countdown = press_restore_and_tick(window.app);
    QCOMPARE(boxes.boxes, QList<Box>{box}); // first, as a wrong one says what went wrong
    // Each command is announced while it runs, whatever the outcome.
    QCOMPARE(statuses.painted, (QStringList{COUNTING, ENABLING, INSTALLING, status}));
    QCOMPARE(countdown.shown, full_countdown()); // 01:00 down to 00:01, never 00:00
    QVERIFY(countdown.gated_throughout);
    // The calls are the same in all rows: a failed enable does not keep install from running.
    QCOMPARE(fake.call_args(), whole_restore_calls());
    QCOMPARE(window.app.status->text(), status);
    QCOMPARE(window.app.countdown_label->text(), QString());
    QVERIFY(all_buttons_enabled(window.app));
    QVERIFY(!window.app.countdown_job.isNull()); // the last timer's handle stays stored
}

void RestoreTest::swapped_phone_does_not_cancel() {
    FakeAdb fake;
    // The first phone answers the press and 19 ticks; from the 21st listing another one is there.
    // The check asks only whether some phone is ready, not which, so the countdown goes on to the
    // end.
    fake.on(DEVICES, {{.out = LISTING_READY, .times = 20}, {.out = LISTING_OTHER_READY}});
    fake.on(ENABLE, {{.out = ENABLED}});
    fake.on(INSTALL, {{.out = INSTALLED}});
    AppWindow window;
    BoxRecorder boxes;

    QCOMPARE(press_restore_and_tick(window.app).shown, full_countdown());
    QCOMPARE(fake.call_args(), whole_restore_calls());
    QCOMPARE(window.app.status->text(), QStringLiteral("복구 완료"));
}

// The press takes the first listing and each tick one more, before it shows its time. With 31
// ready listings, 30 ticks show a time and the 31st cancels. The 61st tick shows nothing, so 61
// and 62 both give 60 times shown: the 62nd listing belongs to that tick, the 63rd to the check
// before enable.
void RestoreTest::unplugged_during_the_countdown_data() {
    QTest::addColumn<int>("ready_listings"); // before the phone goes away
    QTest::addColumn<int>("times_shown");
    QTest::newRow("at the first tick") << 1 << 0;
    QTest::newRow("in the middle") << 31 << 30;
    QTest::newRow("at the tick that would start the restore") << 61 << 60;
    QTest::newRow("just before the enable command") << 62 << 60;
}

void RestoreTest::unplugged_during_the_countdown() {
    QFETCH(int, ready_listings);
    QFETCH(int, times_shown);

    // Replies are used in order; one without a count serves once, unless it is the last, which
    // repeats.
    FakeAdb fake;
    // The phone comes back for the second attempt.
    fake.on(DEVICES, {{.out = LISTING_READY, .times = ready_listings},
                      {.out = LISTING_HEADING, .err = QStringLiteral("* daemon started\n")},
                      {.out = LISTING_READY}});
    AppWindow window;
    PlayStoreRestoreApp& app = window.app;
    BoxRecorder boxes;

    const Countdown countdown = press_restore_and_tick(app);
    // The box shows stdout first, then stderr, with the final newline trimmed.
    const Box expected{BoxKind::Error, QStringLiteral("복구 취소"),
                       CONNECTION_LOST +
                           QStringLiteral("List of devices attached\n* daemon started")};
    QCOMPARE(boxes.boxes, QList<Box>{expected});
    QCOMPARE(countdown.shown, full_countdown().first(times_shown));
    QVERIFY(countdown.gated_throughout);
    // The extra listing is the one that finds no phone. No feature query or command follows, even
    // in the last row, where the countdown had run out.
    QCOMPARE(fake.call_args(), QList<QStringList>(ready_listings + 1, DEVICES));
    QCOMPARE(app.countdown_label->text(), QString());
    QVERIFY(all_buttons_enabled(app));
    QCOMPARE(app.status->text(), QStringLiteral("복구 취소됨"));
    // A cancelled run drops the timer handle and puts the seconds back to 60, whereas a completed
    // run keeps its handle.
    QVERIFY(app.countdown_job.isNull());
    QCOMPARE(app.countdown_left, COUNTDOWN_SECONDS);

    // Starting again counts from the top.
    QTest::mouseClick(app.btn_restore, Qt::LeftButton);
    QVERIFY(app.countdown_running);
    QCOMPARE(app.countdown_label->text(), QStringLiteral("복구 실행까지 01:00"));
    // The press itself runs the first tick: it shows 60 seconds as 01:00 and then takes one off,
    // leaving 59.
    QCOMPARE(app.countdown_left, COUNTDOWN_SECONDS - 1);
}

void RestoreTest::unplugged_between_the_commands() {
    FakeAdb fake;
    // 63 is the press, 61 ticks and the check before enable, so the 64th listing, made after
    // enable has run, is the first without a phone.
    fake.on(DEVICES, {{.out = LISTING_READY, .times = 63}, {.out = LISTING_HEADING}});
    fake.on(ENABLE, {{.out = ENABLED}});
    fake.on(INSTALL, {{.out = INSTALLED}});
    AppWindow window;
    StatusWatcher statuses(window.app.status);
    BoxRecorder boxes;

    press_restore_and_tick(window.app);
    // The install status is never painted, as the check for the phone comes before the
    // announcement.
    QCOMPARE(statuses.painted, (QStringList{COUNTING, ENABLING, QStringLiteral("복구 취소됨")}));
    QList<QStringList> expected_calls(63, DEVICES);
    expected_calls << FEATURES << ENABLE << DEVICES; // and no install command
    QCOMPARE(fake.call_args(), expected_calls);
    QCOMPARE(window.app.status->text(), QStringLiteral("복구 취소됨"));
    const Box expected{BoxKind::Error, QStringLiteral("복구 취소"),
                       QStringLiteral("1단계 이후 ") + CONNECTION_LOST +
                           QStringLiteral("List of devices attached")};
    QCOMPARE(boxes.boxes, QList<Box>{expected});
    QVERIFY(all_buttons_enabled(window.app));
    QCOMPARE(window.app.countdown_label->text(), QString());
}

// Android 6 and older: the client exits 0 whatever the phone did, and the phone's own
// status decides. Its shell has no "cmd".
void RestoreTest::phone_without_shell_protocol_data() {
    QTest::addColumn<Reply>("enable");
    QTest::addColumn<bool>("install_found");
    // Has no effect where install_found is false, as no reply is scripted for install then.
    QTest::addColumn<int>("install_status");
    QTest::addColumn<QString>("status");

    const QString error_status = QStringLiteral("복구 중 오류 발생");
    QTest::newRow("both succeed") << Reply{.out = ENABLED} << true << 0
                                  << QStringLiteral("복구 완료");
    QTest::newRow("no cmd on the phone") << Reply{.out = ENABLED} << false << 0 << error_status;
    // The client exits 0 here too; the 1 is the phone's status, which the program must read from
    // the echoed line.
    QTest::newRow("enable refused")
        << Reply{.err = QStringLiteral("Error: java.lang.SecurityException: Shell cannot change "
                                       "component state\n"),
                 .code = 1}
        << true << 0 << error_status;
    QTest::newRow("install refused") << Reply{.out = ENABLED} << true << 1 << error_status;
}

void RestoreTest::phone_without_shell_protocol() {
    QFETCH(Reply, enable);
    QFETCH(bool, install_found);
    QFETCH(int, install_status);
    QFETCH(QString, status);

    FakeAdb fake;
    fake.phone_without_shell_protocol();
    fake.on(DEVICES, {{.out = LISTING_READY}});
    fake.on(ENABLE, {enable});
    if (install_found)
        fake.on(INSTALL, {{.out = INSTALLED, .code = install_status}});
    AppWindow window;
    StatusWatcher statuses(window.app.status);
    BoxRecorder boxes;

    press_restore_and_tick(window.app);
    const bool done = status == QStringLiteral("복구 완료");
    const Box expected = done ? Box{BoxKind::Information, QStringLiteral("복구 완료"),
                                    QStringLiteral("플레이스토어 복구가 완료되었습니다.")}
                              : Box{BoxKind::Error, QStringLiteral("복구 오류"),
                                    QStringLiteral("플레이스토어 복구 중 오류가 발생했습니다.")};
    QCOMPARE(boxes.boxes, QList<Box>{expected});
    QCOMPARE(statuses.painted, (QStringList{COUNTING, ENABLING, INSTALLING, status}));
    // The press, 61 ticks and the check before enable. Features are queried anew before each
    // command, and both commands carry the status suffix; install runs even after a refused
    // enable.
    QList<QStringList> calls(1 + 61 + 1, DEVICES);
    calls << FEATURES << with_status_line(ENABLE) << DEVICES << FEATURES
          << with_status_line(INSTALL);
    QCOMPARE(fake.call_args(), calls);
}

// QTEST_MAIN creates the application object that the widgets need. The moc file is included after
// it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(RestoreTest)
#include "tst_restore.moc"
