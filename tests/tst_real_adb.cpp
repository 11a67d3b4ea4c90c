// The program against Debian's real ADB client and an emulated phone on loopback.
#include "adb_bridge.h"
#include "app_window.h"
#include "expected.h"
#include "real_adb.h"
#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString HEADING = QStringLiteral("List of devices attached");
// ENABLE begins with the client's own subcommand; mid(1) drops it, because the phone receives just
// the remaining words, joined by single spaces. The same holds for the three lines below.
const QString ENABLE_LINE = ENABLE.mid(1).join(u' ');
const QString INSTALL_LINE = INSTALL.mid(1).join(u' ');
const QString DEVELOPER_OPTIONS_LINE = DEVELOPER_OPTIONS_OFF.mid(1).join(u' ');
const QString USB_DEBUGGING_LINE = USB_DEBUGGING_OFF.mid(1).join(u' ');

// Builds the listing as the program reports it for one phone: a tab between serial and state, and
// no newline at the end, since the program trims the client's output.
QString listed(const QString& serial, const QString& state) {
    return HEADING + u'\n' + serial + u'\t' + state;
}

// How a phone without the shell protocol receives a command: followed by its status.
QString with_status(const QString& line) {
    // "$?" holds the status of the command just before it, so the echo must come straight after.
    // The semicolon makes it run after a failure too: a command ending with 127 still prints
    // PLAYSTORE_RECOVERY_STATUS=127.
    return line + QStringLiteral(" ; echo PLAYSTORE_RECOVERY_STATUS=$?");
}

// Serves both as what the phone prints and as what the report must contain. It has no final
// newline; the phone's reply adds one, so the comparison also covers the trimming.
QString refusal_text() {
    return QStringLiteral("Security exception: Permission denial: writing to settings "
                          "requires:android.permission.WRITE_SECURE_SETTINGS");
}

} // namespace

// Qt Test runs the private slots in the order declared, and calls a slot once for each row of its
// _data slot. Each test makes its RealAdb first, so it is destroyed last, after the phones and any
// window.
class RealAdbTest : public QObject {
    Q_OBJECT

private slots:
    void first_listing_starts_the_server();
    void listing_data();
    void listing();
    void adb_connect_shows_the_real_listing();
    void two_ready_phones_fail_the_restore();
    void whole_restore_data();
    void whole_restore();
    void phone_vanishing_while_installing_is_no_success();
    void unplugged_during_the_countdown();
    void developer_options_off_data();
    void developer_options_off();
    void old_phone_restore_data();
    void old_phone_restore();
};

// No start_server() here, unlike in the other tests: the program's own listing has to bring the
// server up.
void RealAdbTest::first_listing_starts_the_server() {
    RealAdb adb;
    // The server's start notice comes with this first listing; there is no phone yet.
    const DeviceCheck first = is_device_connected();
    QVERIFY(!first.connected);
    // A prefix is enough here, because the start notice follows the heading; the second listing,
    // with the server running, is compared whole.
    QVERIFY2(first.output.startsWith(HEADING), qPrintable(first.output));

    DeviceEmulator phone;
    QVERIFY(adb.connect(phone, "device"));
    const DeviceCheck second = is_device_connected();
    QVERIFY(second.connected);
    QCOMPARE(second.output, listed(phone.serial(), "device"));
}

void RealAdbTest::listing_data() {
    QTest::addColumn<QString>("state"); // empty: no phone
    QTest::newRow("no phone") << QString();
    QTest::newRow("ready phone") << QStringLiteral("device");
    QTest::newRow("unauthorised phone") << QStringLiteral("unauthorized");
}

// "connected" must be true for the state "device" alone; an unauthorised phone is listed with its
// serial, yet does not count.
void RealAdbTest::listing() {
    QFETCH(QString, state);
    RealAdb adb;
    adb.start_server();
    DeviceEmulator phone;
    // The phone has to demand authorisation before it connects, as the client learns of it during
    // the connection handshake.
    if (state == QLatin1String("unauthorized"))
        QVERIFY(phone.demand_authorisation());
    if (!state.isEmpty())
        QVERIFY(adb.connect(phone, state));

    const DeviceCheck check = is_device_connected();
    QCOMPARE(check.connected, state == QLatin1String("device"));
    QCOMPARE(check.output, state.isEmpty() ? HEADING : listed(phone.serial(), state));
}

void RealAdbTest::adb_connect_shows_the_real_listing() {
    RealAdb adb;
    adb.start_server();
    DeviceEmulator phone;
    QVERIFY(adb.connect(phone, "device"));
    AppWindow window;
    BoxRecorder boxes;

    QTest::mouseClick(window.app.btn_adb, Qt::LeftButton);
    QCOMPARE(window.app.status->text(), QStringLiteral("ADB 연결 확인 완료"));
    const Box expected{BoxKind::Information, QStringLiteral("ADB 연결"), adb.listing().trimmed()};
    QCOMPARE(boxes.boxes, QList<Box>{expected});
    // Pins the text itself: comparing the box with adb.listing() alone would also pass if both
    // were empty.
    QCOMPARE(expected.body, listed(phone.serial(), "device"));
}

void RealAdbTest::two_ready_phones_fail_the_restore() {
    RealAdb adb;
    adb.start_server();
    DeviceEmulator first, second;
    QVERIFY(adb.connect(first, "device"));
    QVERIFY(adb.connect(second, "device"));
    // The connection check accepts two ready phones, so the countdown runs to its end and the
    // failure comes only from the commands.
    QVERIFY(is_device_connected().connected);
    // The client refuses shell commands without a serial when two phones are there.
    QCOMPARE(adb.run(ENABLE).err.trimmed(), QStringLiteral("error: more than one device/emulator"));

    AppWindow window;
    BoxRecorder boxes;
    press_restore_and_tick(window.app);
    QCOMPARE(window.app.status->text(), QStringLiteral("복구 중 오류 발생"));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.first().title, QStringLiteral("복구 오류"));
    QVERIFY(first.commands().isEmpty());
    QVERIFY(second.commands().isEmpty());
}

// The install command succeeds in both rows, so the second shows that a refused enable alone turns
// the result into an error.
void RealAdbTest::whole_restore_data() {
    QTest::addColumn<int>("enable_status");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    QTest::newRow("both commands succeed")
        << 0 << QStringLiteral("복구 완료") << QStringLiteral("복구 완료");
    QTest::newRow("enable refused")
        << 1 << QStringLiteral("복구 중 오류 발생") << QStringLiteral("복구 오류");
}

void RealAdbTest::whole_restore() {
    QFETCH(int, enable_status);
    QFETCH(QString, status);
    QFETCH(QString, title);
    RealAdb adb;
    adb.start_server();
    DeviceEmulator phone;
    if (enable_status != 0)
        QVERIFY(phone.reply(ENABLE_LINE, QString(),
                            QStringLiteral("Error: java.lang.SecurityException: Shell cannot "
                                           "change component state\n"),
                            enable_status));
    QVERIFY(adb.connect(phone, "device"));
    AppWindow window;
    BoxRecorder boxes;

    press_restore_and_tick(window.app);
    // Both lines are expected in the refused row too: a failed enable does not stop the install
    // command.
    QCOMPARE(phone.commands(), (QStringList{ENABLE_LINE, INSTALL_LINE}));
    QCOMPARE(window.app.status->text(), status);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.first().title, title);
}

void RealAdbTest::phone_vanishing_while_installing_is_no_success() {
    RealAdb adb;
    adb.start_server();
    DeviceEmulator phone;
    // The last argument makes the phone vanish while the command runs; the status set here is 0,
    // so the error does not come from a failing status.
    QVERIFY(phone.reply(INSTALL_LINE, QString(), QString(), 0, true));
    QVERIFY(adb.connect(phone, "device"));
    AppWindow window;
    BoxRecorder boxes;

    press_restore_and_tick(window.app);
    QCOMPARE(phone.commands(), (QStringList{ENABLE_LINE, INSTALL_LINE}));
    QCOMPARE(window.app.status->text(), QStringLiteral("복구 중 오류 발생"));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.first().title, QStringLiteral("복구 오류"));
}

void RealAdbTest::unplugged_during_the_countdown() {
    RealAdb adb;
    adb.start_server();
    DeviceEmulator phone;
    QVERIFY(adb.connect(phone, "device"));
    AppWindow window;
    PlayStoreRestoreApp& app = window.app;
    BoxRecorder boxes;

    QTest::mouseClick(app.btn_restore, Qt::LeftButton);
    // The click has already shown 01:00 and left 59 seconds. The ten calls then show 00:59 down to
    // 00:50, without waiting for the timer.
    for (int tick = 0; tick < 10; ++tick)
        app.update_countdown();
    QCOMPARE(app.countdown_label->text(), QStringLiteral("복구 실행까지 00:50"));

    QVERIFY(phone.unplug());
    // The server notices a lost phone with some delay. Without this wait the next tick could still
    // find the state "device" and count on.
    QVERIFY(adb.wait_for_state(phone.serial(), "offline"));
    app.update_countdown();
    QVERIFY(!app.countdown_running);
    QCOMPARE(app.status->text(), QStringLiteral("복구 취소됨"));
    // The server still lists the phone's serial, now as "offline", so the box shows that line
    // rather than a bare heading.
    const Box expected{BoxKind::Error, QStringLiteral("복구 취소"),
                       CONNECTION_LOST + listed(phone.serial(), "offline")};
    QCOMPARE(boxes.boxes, QList<Box>{expected});
    QVERIFY(phone.commands().isEmpty());
}

// With the shell protocol and, for a phone of Android 6 or older, without it: there the
// client exits 0 whatever the phone did, and the phone's own status is reported.
void RealAdbTest::developer_options_off_data() {
    QTest::addColumn<bool>("phone_attached");
    QTest::addColumn<bool>("shell_protocol");
    QTest::addColumn<int>("usb_debugging_status"); // -1: the phone vanishes while it runs
    QTest::addColumn<QString>("status");
    QTest::addColumn<Box>("box");

    const QString none = QStringLiteral("출력 없음");
    const QString refusal = refusal_text();
    const QString no_device = QStringLiteral("error: no devices/emulators found");
    const Box written{BoxKind::Information, QStringLiteral("완료"),
                      developer_options_report(0, none, 0, none)};
    const Box refused{BoxKind::Error, QStringLiteral("오류"),
                      developer_options_report(0, none, 255, refusal)};
    const QString done = QStringLiteral("개발자 옵션 종료 완료");
    const QString failed = QStringLiteral("개발자 옵션 종료 오류");
    QTest::newRow("both written") << true << true << 0 << done << written;
    QTest::newRow("usb debugging refused") << true << true << 255 << failed << refused;
    QTest::newRow("no phone") << false << true << 0 << failed
                              << Box{BoxKind::Error, QStringLiteral("오류"),
                                     developer_options_report(1, no_device, 1, no_device)};
    QTest::newRow("old phone, both written") << true << false << 0 << done << written;
    QTest::newRow("old phone, usb debugging refused") << true << false << 255 << failed << refused;
    // The client exits 0 and no status comes back.
    QTest::newRow("old phone vanishes while usb debugging is written")
        << true << false << -1 << failed
        << Box{BoxKind::Error, QStringLiteral("오류"), developer_options_report(0, none, 1, none)};
}

void RealAdbTest::developer_options_off() {
    QFETCH(bool, phone_attached);
    QFETCH(bool, shell_protocol);
    QFETCH(int, usb_debugging_status);
    QFETCH(QString, status);
    QFETCH(Box, box);
    RealAdb adb;
    adb.start_server();
    DeviceEmulator phone;
    if (!shell_protocol)
        QVERIFY(phone.without_shell_protocol());
    if (usb_debugging_status > 0)
        QVERIFY(phone.reply(USB_DEBUGGING_LINE, QString(), refusal_text() + u'\n',
                            usb_debugging_status));
    if (usb_debugging_status < 0)
        QVERIFY(phone.reply(USB_DEBUGGING_LINE, QString(), QString(), 0, true));
    if (phone_attached)
        QVERIFY(adb.connect(phone, "device"));
    AppWindow window;
    BoxRecorder boxes;

    QTest::mouseClick(window.app.btn_dev_option, Qt::LeftButton);
    QCOMPARE(window.app.status->text(), status);
    QCOMPARE(boxes.boxes, QList<Box>{box});
    QStringList expected_commands;
    if (phone_attached)
        for (const QString& line : {DEVELOPER_OPTIONS_LINE, USB_DEBUGGING_LINE})
            expected_commands << (shell_protocol ? line : with_status(line));
    QCOMPARE(phone.commands(), expected_commands);
}

// Android 6 and older: the client exits 0 whatever the phone did.
void RealAdbTest::old_phone_restore_data() {
    QTest::addColumn<QString>("install_stdout");
    QTest::addColumn<int>("install_status"); // -1: the phone vanishes while it runs
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    QTest::newRow("both commands succeed")
        << INSTALLED << 0 << QStringLiteral("복구 완료") << QStringLiteral("복구 완료");
    // 127 is the shell's status for a command it cannot find.
    QTest::newRow("no cmd on the phone")
        << QString() << 127 << QStringLiteral("복구 중 오류 발생") << QStringLiteral("복구 오류");
    QTest::newRow("phone vanishes while installing")
        << QString() << -1 << QStringLiteral("복구 중 오류 발생") << QStringLiteral("복구 오류");
}

void RealAdbTest::old_phone_restore() {
    QFETCH(QString, install_stdout);
    QFETCH(int, install_status);
    QFETCH(QString, status);
    QFETCH(QString, title);
    RealAdb adb;
    adb.start_server();
    DeviceEmulator phone;
    QVERIFY(phone.without_shell_protocol());
    const QString not_found =
        install_status == 127 ? QStringLiteral("/system/bin/sh: cmd: not found\n") : QString();
    // For 127 the reply is the shell's message on stderr. For -1, qMax gives status 0 and the last
    // argument becomes true, so the phone vanishes instead.
    QVERIFY(phone.reply(INSTALL_LINE, install_stdout, not_found, qMax(install_status, 0),
                        install_status < 0));
    QVERIFY(adb.connect(phone, "device"));
    // What the program meets: the client's status says nothing of the phone's.
    QCOMPARE(adb.run(QStringList{"shell", "cmd", "package", "install-existing", "x"}).code, 0);
    AppWindow window;
    BoxRecorder boxes;

    press_restore_and_tick(window.app);
    QCOMPARE(window.app.status->text(), status);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.first().title, title);
    QCOMPARE(phone.commands().mid(1), // after the client's own call above
             (QStringList{with_status(ENABLE_LINE), with_status(INSTALL_LINE)}));
}

QTEST_MAIN(RealAdbTest)
#include "tst_real_adb.moc"
