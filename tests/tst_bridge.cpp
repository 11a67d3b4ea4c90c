#include "adb_bridge.h"
#include "expected.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>

class BridgeTest : public QObject {
    Q_OBJECT

private slots:
    void client_is_looked_for_beside_the_executable();
    void output_composition_data();
    void output_composition();
    void ready_devices_in_listing_data();
    void ready_devices_in_listing();
    void probe_data();
    void probe();
    void missing_client_opens_one_box_per_run();
    void unstartable_client_data();
    void unstartable_client();
    void killed_client_never_succeeds_data();
    void killed_client_never_succeeds();
    void megabytes_on_both_streams();
    void background_process_holding_the_pipes();
};

void BridgeTest::client_is_looked_for_beside_the_executable() {
    const QString dir = QCoreApplication::applicationDirPath();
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

void BridgeTest::missing_client_opens_one_box_per_run() {
    FakeAdb fake;
    fake.remove_client();
    BoxRecorder boxes;

    const AdbResult result = run_adb({"devices"});
    QCOMPARE(result.code, 1);
    QCOMPARE(result.output, QStringLiteral("adb.exe 없음"));
    const QString path = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                  QStringLiteral("/adb.exe"));
    const QList<Box> expected{
        {BoxKind::Error, QStringLiteral("ADB 오류"), missing_client_text(path)}};
    QCOMPARE(boxes.boxes, expected);

    const DeviceCheck check = is_device_connected();
    QVERIFY(!check.connected);
    QCOMPARE(check.output, QStringLiteral("adb.exe 없음"));
    QCOMPARE(boxes.boxes, expected); // the probe stays silent
}

void BridgeTest::unstartable_client_data() {
    QTest::addColumn<bool>("as_folder");
    QTest::newRow("adb.exe is a folder") << true;
    QTest::newRow("adb.exe is not executable") << false;
}

void BridgeTest::unstartable_client() {
    QFETCH(bool, as_folder);
    FakeAdb fake;
    if (as_folder) {
        fake.remove_client();
        QVERIFY(QDir().mkpath(FakeAdb::client_path()));
    } else {
        QVERIFY(
            QFile::setPermissions(FakeAdb::client_path(), QFile::ReadOwner | QFile::WriteOwner));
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
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGSEGV") << int(SIGSEGV);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void BridgeTest::killed_client_never_succeeds() {
    QFETCH(int, signal);
    FakeAdb fake;
    // The listing names a ready phone, but a client that died cannot vouch for it.
    fake.on({"devices"}, {{.out = LISTING_READY, .code = 0, .signal = signal}});

    const AdbResult result = run_adb({"devices"});
    QCOMPARE(result.code, 1);
    QVERIFY2(result.output.startsWith(QStringLiteral("ADB 실행 실패: ")),
             qPrintable(result.output));

    const DeviceCheck check = is_device_connected();
    QVERIFY(!check.connected);
    QCOMPARE(check.output, result.output);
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

    QFile pid_file(FakeAdb::file_path("adb_background.pid"));
    QVERIFY(pid_file.open(QIODevice::ReadOnly));
    const qint64 pid = pid_file.readAll().toLongLong();
    QVERIFY(pid > 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    pid_file.remove();

    QVERIFY(check.connected);
    QCOMPARE(check.output, QStringLiteral("List of devices attached\nR58M12AB3CD\tdevice"));
}

QTEST_GUILESS_MAIN(BridgeTest)
#include "tst_bridge.moc"
