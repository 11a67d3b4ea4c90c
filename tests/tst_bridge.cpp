#include "adb_bridge.h"
#include "creation_flags.h"
#include "expected.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

class BridgeTest : public QObject {
    Q_OBJECT

private slots:
    void client_is_looked_for_beside_the_executable();
    void output_composition_data();
    void output_composition();
    void ready_devices_in_listing_data();
    void ready_devices_in_listing();
    void shell_protocol_in_features_data();
    void shell_protocol_in_features();
    void shell_status_data();
    void shell_status();
    void probe_data();
    void probe();
    void missing_client_opens_one_box_per_run();
    void unstartable_client_data();
    void unstartable_client();
    void killed_client_never_succeeds_data();
    void killed_client_never_succeeds();
    void shell_command_after_features_data();
    void shell_command_after_features();
    void megabytes_on_both_streams();
    void background_process_holding_the_pipes();
    void client_starts_without_a_console_window();
};

void BridgeTest::client_is_looked_for_beside_the_executable() {
    const QString dir = QCoreApplication::applicationDirPath();
    // The build puts these tests in a folder named in Korean, with a space, as users have it.
    QVERIFY2(dir.endsWith(QStringLiteral("/바탕 화면/플레이스토어 복구")), qPrintable(dir));
    QCOMPARE(QDir::fromNativeSeparators(app_dir()), dir);
    QCOMPARE(QDir::fromNativeSeparators(adb_path()), dir + QStringLiteral("/adb.exe"));

    FakeAdb fake;
    QVERIFY(check_adb_exists(false));
    fake.remove_client();
    QVERIFY(!check_adb_exists(false));
}

void BridgeTest::output_composition_data() {
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing") << QByteArray() << QByteArray() << 0 << QString();
    QTest::newRow("standard output trimmed")
        << QByteArray("\n  hello world \n") << QByteArray() << 0 << QStringLiteral("hello world");
    QTest::newRow("standard error alone, no leading break")
        << QByteArray() << QByteArray("  error: closed \n") << 1 << QStringLiteral("error: closed");
    QTest::newRow("whitespace-only output adds no break")
        << QByteArray(" \n\t \n") << QByteArray("late\n") << 0 << QStringLiteral("late");
    QTest::newRow("whitespace-only error adds nothing")
        << QByteArray("early\n") << QByteArray("  \n") << 0 << QStringLiteral("early");
    QTest::newRow("both streams, output first")
        << QByteArray("  a\n  b  \n") << QByteArray("\n c \n") << 0 << QStringLiteral("a\n  b\nc");
    QTest::newRow("CRLF line ends")
        << QByteArray("List of devices attached\r\nR1\tdevice\r\n\r\n") << QByteArray("warn\r\n")
        << 0 << QStringLiteral("List of devices attached\nR1\tdevice\nwarn");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArray() << 0 << QStringLiteral("a\nb");
    QTest::newRow("invalid UTF-8 replaced") << QByteArray("ok \xff end") << QByteArray("\xc3(") << 0
                                            << QStringLiteral("ok \uFFFD end\n\uFFFD(");
    QTest::newRow("Korean text") << QByteArray("기기 연결됨") << QByteArray() << 0
                                 << QStringLiteral("기기 연결됨");
    QTest::newRow("exit status handed back")
        << QByteArray("partial") << QByteArray() << 42 << QStringLiteral("partial");
}

void BridgeTest::output_composition() {
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, code);
    QFETCH(QString, expected);

    FakeAdb fake;
    const QStringList args{"shell", "echo", "two words"};
    fake.on(args, {{.code = code, .out_bytes = out, .err_bytes = err}});
    BoxRecorder boxes;

    const AdbResult result = run_adb(args);
    QCOMPARE(result.code, code);
    QCOMPARE(result.output, expected);
    QCOMPARE(fake.call_args(), QList<QStringList>{args});
    QVERIFY(boxes.boxes.isEmpty());
}

void BridgeTest::ready_devices_in_listing_data() {
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QStringList>("serials");

    QTest::newRow("heading only") << QStringLiteral("List of devices attached") << QStringList();
    QTest::newRow("one ready") << QStringLiteral("List of devices attached\nR58M\tdevice")
                               << QStringList{"R58M"};
    QTest::newRow("other state words")
        << QStringLiteral("List of devices attached\nA\tunauthorized\nB\toffline\nC\tbootloader\n"
                          "D\tno permissions (user in plugdev group); see [http://x]\nE\tdevices")
        << QStringList();
    QTest::newRow("single field and blank lines")
        << QStringLiteral("List of devices attached\n\n   \nR58M\n\nS1   device  ")
        << QStringList{"S1"};
    QTest::newRow("several devices, long form")
        << QStringLiteral("List of devices attached\nA\tdevice\n127.0.0.1:5555 device "
                          "product:x model:y\nB\toffline\nC device usb:1-1")
        << QStringList{"A", "127.0.0.1:5555", "C"};
    QTest::newRow("first line dropped whatever it holds")
        << QStringLiteral("R1\tdevice") << QStringList();
    QTest::newRow("daemon start lines before the heading")
        << QStringLiteral("* daemon not running; starting now at tcp:5037\n"
                          "* daemon started successfully\nList of devices attached\nR1\tdevice")
        << QStringList{"R1"};
    QTest::newRow("state word must be exact")
        << QStringLiteral("List of devices attached\nR1\tDevice\nR2\tdevice:\nR3 x device")
        << QStringList();
}

void BridgeTest::ready_devices_in_listing() {
    QFETCH(QString, listing);
    QFETCH(QStringList, serials);
    QCOMPARE(ready_device_serials(listing), serials);
}

void BridgeTest::probe_data() {
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("output");

    QTest::newRow("no phone: the heading, not the fallback")
        << LISTING_HEADING << QString() << 0 << false << QStringLiteral("List of devices attached");
    QTest::newRow("ready phone: the whole listing")
        << LISTING_READY << QString() << 0 << true
        << QStringLiteral("List of devices attached\nR58M12AB3CD\tdevice");
    QTest::newRow("server start notice on standard error")
        << LISTING_READY
        << QStringLiteral("* daemon not running; starting now at tcp:5037\n"
                          "* daemon started successfully\n")
        << 0 << true
        << QStringLiteral("List of devices attached\nR58M12AB3CD\tdevice\n"
                          "* daemon not running; starting now at tcp:5037\n"
                          "* daemon started successfully");
    QTest::newRow("listing on standard error only")
        << QString() << LISTING_READY << 0 << true
        << QStringLiteral("List of devices attached\nR58M12AB3CD\tdevice");
    QTest::newRow("device on the first error line is dropped")
        << QString() << QStringLiteral("R1\tdevice\n") << 0 << false
        << QStringLiteral("R1\tdevice");
    QTest::newRow("unauthorised phone")
        << QStringLiteral("List of devices attached\nR58M\tunauthorized\n") << QString() << 0
        << false << QStringLiteral("List of devices attached\nR58M\tunauthorized");
    QTest::newRow("failed listing with a message")
        << QString() << QStringLiteral("error: could not install *smartsocket* listener\n") << 1
        << false << QStringLiteral("error: could not install *smartsocket* listener");
    QTest::newRow("failed listing naming a ready device")
        << LISTING_READY << QString() << 1 << false
        << QStringLiteral("List of devices attached\nR58M12AB3CD\tdevice");
    QTest::newRow("failed listing without output")
        << QString() << QString() << 255 << false << QStringLiteral("ADB 연결 확인 실패");
    QTest::newRow("empty listing") << QStringLiteral("\n\n") << QString() << 0 << false
                                   << QStringLiteral("연결된 기기가 없습니다.");
}

void BridgeTest::probe() {
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, code);
    QFETCH(bool, connected);
    QFETCH(QString, output);

    FakeAdb fake;
    fake.on({"devices"}, {{.out = out, .err = err, .code = code}});
    BoxRecorder boxes;

    const DeviceCheck check = is_device_connected();
    QCOMPARE(check.connected, connected);
    QCOMPARE(check.output, output);
    QCOMPARE(fake.call_args(), QList<QStringList>{{"devices"}});
    QVERIFY(boxes.boxes.isEmpty());
}

void BridgeTest::shell_protocol_in_features_data() {
    QTest::addColumn<QString>("features");
    QTest::addColumn<bool>("shell_protocol");
    QTest::newRow("Android 7") << QStringLiteral("shell_v2\ncmd\n") << true;
    QTest::newRow("Android 14")
        << QStringLiteral("fixed_push_mkdir\nshell_v2\napex\nabb\nfixed_push_symlink_timestamp\n"
                          "abb_exec\nremount_shell\ntrack_app\nsendrecv_v2\ncmd\nstat_v2\n")
        << true;
    QTest::newRow("Android 6: nothing") << QString() << false;
    QTest::newRow("others only") << QStringLiteral("cmd\nstat_v2") << false;
    QTest::newRow("a longer name") << QStringLiteral("shell_v2_x\nno_shell_v2") << false;
}

void BridgeTest::shell_protocol_in_features() {
    QFETCH(QString, features);
    QFETCH(bool, shell_protocol);
    QCOMPARE(has_shell_protocol(features), shell_protocol);
}

void BridgeTest::shell_status_data() {
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");

    QTest::newRow("success, nothing printed")
        << QStringLiteral("PLAYSTORE_RECOVERY_STATUS=0\n") << 0 << QString();
    QTest::newRow("output, then the status")
        << QStringLiteral("Package com.android.vending new state: enabled\n"
                          "PLAYSTORE_RECOVERY_STATUS=0\n")
        << 0 << QStringLiteral("Package com.android.vending new state: enabled\n");
    QTest::newRow("not found")
        << QStringLiteral("/system/bin/sh: cmd: not found\nPLAYSTORE_RECOVERY_STATUS=127\n") << 127
        << QStringLiteral("/system/bin/sh: cmd: not found\n");
    QTest::newRow("output without a line end")
        << QStringLiteral("refusedPLAYSTORE_RECOVERY_STATUS=255") << 255
        << QStringLiteral("refused");
    QTest::newRow("only the last one counts")
        << QStringLiteral("PLAYSTORE_RECOVERY_STATUS=0\nPLAYSTORE_RECOVERY_STATUS=1\n") << 1
        << QStringLiteral("PLAYSTORE_RECOVERY_STATUS=0\n");
    QTest::newRow("none: the phone went away")
        << QStringLiteral("Package com.android.vending new state: enabled\n") << -1
        << QStringLiteral("Package com.android.vending new state: enabled\n");
    QTest::newRow("cut off before the digits") << QStringLiteral("PLAYSTORE_RECOVERY_STATUS=") << -1
                                               << QStringLiteral("PLAYSTORE_RECOVERY_STATUS=");
    QTest::newRow("not at the end") << QStringLiteral("PLAYSTORE_RECOVERY_STATUS=0\nmore") << -1
                                    << QStringLiteral("PLAYSTORE_RECOVERY_STATUS=0\nmore");
    QTest::newRow("nothing") << QString() << -1 << QString();
    QTest::newRow("an old phone's lines end in CR LF")
        << QStringLiteral("Package com.android.vending new state: enabled\r\n"
                          "PLAYSTORE_RECOVERY_STATUS=0\r\n")
        << 0 << QStringLiteral("Package com.android.vending new state: enabled\n");
}

// `out` as the client writes it, read as the bridge reads it.
void BridgeTest::shell_status() {
    QFETCH(QString, out);
    QFETCH(int, status);
    QFETCH(QString, output);
    const ShellStatus shell = take_shell_status(decode_output(out.toUtf8()));
    QCOMPARE(shell.status, status);
    QCOMPARE(shell.output, output);
}

void BridgeTest::missing_client_opens_one_box_per_run() {
    FakeAdb fake;
    fake.remove_client();
    BoxRecorder boxes;

    const AdbResult result = run_adb({"devices"});
    QCOMPARE(result.code, 1);
    QCOMPARE(result.output, QStringLiteral("adb.exe 없음"));
#ifdef Q_OS_WIN
    QVERIFY(
        shown_client_path().endsWith(QStringLiteral("\\바탕 화면\\플레이스토어 복구\\adb.exe")));
#endif
    const QList<Box> expected{{BoxKind::Error, QStringLiteral("ADB 오류"), missing_client_text()}};
    QCOMPARE(boxes.boxes, expected);

    const DeviceCheck check = is_device_connected();
    QVERIFY(!check.connected);
    QCOMPARE(check.output, QStringLiteral("adb.exe 없음"));
    QCOMPARE(boxes.boxes, expected); // the probe stays silent
}

void BridgeTest::unstartable_client_data() {
    QTest::addColumn<QByteArray>("contents"); // empty: adb.exe is a folder
    QTest::addColumn<bool>("executable");
    QTest::newRow("adb.exe is a folder") << QByteArray() << true;
    QTest::newRow("adb.exe holds no program") << QByteArray("not a program\n") << true;
#ifndef Q_OS_WIN // permission bits do not stop a Windows program
    QTest::newRow("adb.exe is not executable") << QByteArray("#!/bin/sh\nexit 0\n") << false;
#endif
}

void BridgeTest::unstartable_client() {
    QFETCH(QByteArray, contents);
    QFETCH(bool, executable);
    FakeAdb fake;
    fake.remove_client();
    if (contents.isEmpty()) {
        QVERIFY(QDir().mkpath(FakeAdb::client_path()));
    } else {
        QFile client(FakeAdb::client_path());
        QVERIFY(client.open(QIODevice::WriteOnly));
        client.write(contents);
        client.close();
        const QFile::Permissions read_write = QFile::ReadOwner | QFile::WriteOwner;
        QVERIFY(client.setPermissions(executable ? read_write | QFile::ExeOwner : read_write));
    }
    BoxRecorder boxes;

    const AdbResult result = run_adb({"devices"});
    QCOMPARE(result.code, 1);
    const QString prefix = QStringLiteral("ADB 실행 실패: ");
    QVERIFY2(result.output.startsWith(prefix) && result.output.size() > prefix.size(),
             qPrintable(result.output));
    QVERIFY(boxes.boxes.isEmpty()); // something is there, so it is not reported missing

    const DeviceCheck check = is_device_connected();
    QVERIFY(!check.connected);
    QCOMPARE(check.output, result.output);
}

void BridgeTest::killed_client_never_succeeds_data() {
    QTest::addColumn<Death>("death");
    QTest::addColumn<bool>("run_failure"); // whether the run itself counts as failed
#ifdef Q_OS_WIN
    QTest::newRow("access violation") << Death::Crash << true;
    QTest::newRow("ended by another program, exit code 1") << Death::Kill << false;
    QTest::newRow("ended at Ctrl+C") << Death::Terminate << true;
#else
    QTest::newRow("SIGSEGV") << Death::Crash << true;
    QTest::newRow("SIGKILL") << Death::Kill << true;
    QTest::newRow("SIGTERM") << Death::Terminate << true;
#endif
}

void BridgeTest::killed_client_never_succeeds() {
    QFETCH(Death, death);
    QFETCH(bool, run_failure);
    FakeAdb fake;
    // The listing names a ready phone, but a client that died cannot vouch for it.
    fake.on({"devices"}, {{.out = LISTING_READY, .code = 0, .death = death}});

    const AdbResult result = run_adb({"devices"});
    QCOMPARE(result.code, 1);
    if (run_failure)
        QVERIFY2(result.output.startsWith(QStringLiteral("ADB 실행 실패: ")),
                 qPrintable(result.output));
    else // an exit code like any other, with what the client printed before
        QCOMPARE(result.output, QStringLiteral("List of devices attached\nR58M12AB3CD\tdevice"));

    const DeviceCheck check = is_device_connected();
    QVERIFY(!check.connected);
    QCOMPARE(check.output, result.output);
}

// "features" fails on its own where no phone or two are attached, and the command then
// fails as it would have; a client that crashed on it has said nothing, and a command sent
// after it might change the phone with no answer to trust, so it is not sent.
void BridgeTest::shell_command_after_features_data() {
    QTest::addColumn<Reply>("features");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("output");

    QTest::newRow("crashed") << Reply{.out = QStringLiteral("shell_v2\n"), .death = Death::Crash}
                             << false << QString();
    QTest::newRow("no phone") << Reply{.client_error = QStringLiteral("no devices/emulators found"),
                                       .code = 1}
                              << true << QStringLiteral("adb.exe: no devices/emulators found");
}

void BridgeTest::shell_command_after_features() {
    QFETCH(Reply, features);
    QFETCH(bool, sent);
    QFETCH(QString, output);
    const QStringList setting{"settings", "put", "global", "adb_enabled", "0"};
    const QStringList with_status =
        QStringList{"shell"} + setting + QStringList{";", "echo", "PLAYSTORE_RECOVERY_STATUS=$?"};
    FakeAdb fake;
    fake.on({"features"}, {features});
    fake.on(with_status,
            {{.client_error = QStringLiteral("no devices/emulators found"), .code = 1}});

    const AdbResult result = run_adb_shell(setting);
    QCOMPARE(result.code, 1);
    if (output.isEmpty())
        QVERIFY2(result.output.startsWith(QStringLiteral("ADB 실행 실패: ")),
                 qPrintable(result.output));
    else
        QCOMPARE(result.output, output);
    QList<QStringList> calls{{"features"}};
    if (sent)
        calls << with_status;
    QCOMPARE(fake.call_args(), calls);
}

void BridgeTest::megabytes_on_both_streams() {
    FakeAdb fake;
    const QString line = QStringLiteral("0123456789abcdef\n");
    const int repeat = 300'000; // about 5 MB on each stream
    fake.on({"devices"}, {{.out = line, .err = line, .repeat = repeat}});

    const AdbResult result = run_adb({"devices"});
    QCOMPARE(result.code, 0);
    const qsizetype stream_size = line.size() * repeat - 1; // each trimmed of its last break
    QCOMPARE(result.output.size(), 2 * stream_size + 1);
    QVERIFY(result.output.startsWith(line));
    QVERIFY(result.output.endsWith(QStringLiteral("abcdef\n0123456789abcdef")));
}

void BridgeTest::background_process_holding_the_pipes() {
    FakeAdb fake;
    // Longer than the wait bound: a run that waited for the pipes to close would fail.
    fake.on({"devices"}, {{.out = LISTING_READY, .hold_pipes_ms = 2 * ADB_RUN_TIMEOUT_MS}});

    const DeviceCheck check = is_device_connected();

    QVERIFY(fake.pipe_holder() > 0); // ended with the fixture
    QVERIFY(check.connected);
    QCOMPARE(check.output, QStringLiteral("List of devices attached\nR58M12AB3CD\tdevice"));
}

void BridgeTest::client_starts_without_a_console_window() {
#ifdef Q_OS_WIN
    FakeAdb fake;
    fake.on({"devices"}, {{.out = LISTING_READY}});
    // Qt's own CREATE_NO_WINDOW, added when the caller has no console, is kept out of the
    // way: what is recorded is what the program asked for.
    CreationFlagsRecorder recorder;
    QVERIFY(recorder.installed());

    QCOMPARE(run_adb({"devices"}).code, 0);
    QCOMPARE(recorder.flags().size(), 1);
    QVERIFY(recorder.flags().first() & CREATE_NO_WINDOW);
#else
    QSKIP("Console windows are a Windows matter");
#endif
}

QTEST_GUILESS_MAIN(BridgeTest)
#include "tst_bridge.moc"
