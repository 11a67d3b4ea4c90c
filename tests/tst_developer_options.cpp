#include "app_window.h"
#include "expected.h"
#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString NO_OUTPUT = QStringLiteral("출력 없음");
const QString NO_DEVICE = QStringLiteral("error: no devices/emulators found");

} // namespace

class DeveloperOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void close_developer_options_data();
    void close_developer_options();
    void without_shell_protocol_data();
    void without_shell_protocol();
};

void DeveloperOptionsTest::close_developer_options_data() {
    QTest::addColumn<bool>("client_present");
    QTest::addColumn<Reply>("first");
    QTest::addColumn<Reply>("second");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<Box>>("boxes");

    const QString done = QStringLiteral("개발자 옵션 종료 완료");
    const QString failed = QStringLiteral("개발자 옵션 종료 오류");
    const auto information = [](const QString& body) {
        return QList<Box>{{BoxKind::Information, QStringLiteral("완료"), body}};
    };
    const auto error = [](const QString& body) {
        return QList<Box>{{BoxKind::Error, QStringLiteral("오류"), body}};
    };

    QTest::newRow("both succeed without output")
        << true << Reply{} << Reply{} << done
        << information(developer_options_report(0, NO_OUTPUT, 0, NO_OUTPUT));
    QTest::newRow("only the second fails")
        << true << Reply{.err = QStringLiteral("  settings: written\n")}
        << Reply{.err = QStringLiteral("Security exception: Permission denial\n"), .code = 255}
        << failed
        << error(developer_options_report(0, QStringLiteral("settings: written"), 255,
                                          QStringLiteral("Security exception: Permission denial")));
    QTest::newRow("only the first fails")
        << true << Reply{.out = QStringLiteral("refused"), .code = 1} << Reply{} << failed
        << error(developer_options_report(1, QStringLiteral("refused"), 0, NO_OUTPUT));
    QTest::newRow("no phone attached")
        << true << Reply{.err = NO_DEVICE + u'\n', .code = 1}
        << Reply{.err = NO_DEVICE + u'\n', .code = 1} << failed
        << error(developer_options_report(1, NO_DEVICE, 1, NO_DEVICE));
    QTest::newRow("placeholders in the output are kept as they are")
        << true << Reply{.out = QStringLiteral("100% %2 %3")} << Reply{.out = QStringLiteral("%1")}
        << done
        << information(
               developer_options_report(0, QStringLiteral("100% %2 %3"), 0, QStringLiteral("%1")));

    const Box missing{BoxKind::Error, QStringLiteral("ADB 오류"), missing_client_text()};
    const QString absent = QStringLiteral("adb.exe 없음");
    QTest::newRow("no client") << false << Reply{} << Reply{} << failed
                               << QList<Box>{missing, missing} +
                                      error(developer_options_report(1, absent, 1, absent));
}

void DeveloperOptionsTest::close_developer_options() {
    QFETCH(bool, client_present);
    QFETCH(Reply, first);
    QFETCH(Reply, second);
    QFETCH(QString, status);
    QFETCH(QList<Box>, boxes);

    FakeAdb fake;
    fake.on(DEVELOPER_OPTIONS_OFF, {first});
    fake.on(USB_DEBUGGING_OFF, {second});
    if (!client_present)
        fake.remove_client();
    AppWindow window;
    BoxRecorder recorder;

    QTest::mouseClick(window.app.btn_dev_option, Qt::LeftButton);
    QCOMPARE(window.app.status->text(), status);
    QCOMPARE(recorder.boxes, boxes);
    const QList<QStringList> expected_calls{FEATURES, DEVELOPER_OPTIONS_OFF, FEATURES,
                                            USB_DEBUGGING_OFF};
    QCOMPARE(fake.call_args(), client_present ? expected_calls : QList<QStringList>());
    for (QPushButton* button : {window.app.btn_adb, window.app.btn_restore,
                                window.app.btn_dev_option, window.app.btn_exit})
        QVERIFY(button->isEnabled());
}

// Where the client cannot tell the phone's status (Android 6 and older, or no answer to
// "features"), the phone's shell prints it after the command, and the report shows it.
void DeveloperOptionsTest::without_shell_protocol_data() {
    QTest::addColumn<bool>("old_phone"); // false: "features" answered by `features`
    QTest::addColumn<Reply>("features");
    QTest::addColumn<Reply>("first");
    QTest::addColumn<Reply>("second");
    QTest::addColumn<Box>("box");

    const QString refusal = QStringLiteral("Security exception: Permission denial");
    const auto error = [](const QString& body) {
        return Box{BoxKind::Error, QStringLiteral("오류"), body};
    };
    QTest::newRow("both written") << true << Reply{} << Reply{} << Reply{}
                                  << Box{BoxKind::Information, QStringLiteral("완료"),
                                         developer_options_report(0, NO_OUTPUT, 0, NO_OUTPUT)};
    QTest::newRow("usb debugging refused")
        << true << Reply{} << Reply{} << Reply{.err = refusal + u'\n', .code = 255}
        << error(developer_options_report(0, NO_OUTPUT, 255, refusal));
    QTest::newRow("refusal text without a line end")
        << true << Reply{} << Reply{.out = refusal, .code = 1} << Reply{}
        << error(developer_options_report(1, refusal, 0, NO_OUTPUT));
    // The client exits 0, and no status comes back: not a setting written.
    QTest::newRow("the phone leaves while usb debugging is written")
        << true << Reply{} << Reply{} << Reply{.phone_leaves = true}
        << error(developer_options_report(0, NO_OUTPUT, 1, NO_OUTPUT));
    QTest::newRow("the phone leaves while both are written, old lines ending in CR LF")
        << true << Reply{}
        << Reply{.out = QStringLiteral("settings: writing\r\n"), .phone_leaves = true}
        << Reply{.phone_leaves = true}
        << error(developer_options_report(1, QStringLiteral("settings: writing"), 1, NO_OUTPUT));
    QTest::newRow("no phone") << false << Reply{.err = NO_DEVICE + u'\n', .code = 1}
                              << Reply{.err = NO_DEVICE + u'\n', .code = 1}
                              << Reply{.err = NO_DEVICE + u'\n', .code = 1}
                              << error(developer_options_report(1, NO_DEVICE, 1, NO_DEVICE));
    // A phone of today, whose features the server did not give this once: its shell keeps
    // the two streams apart, and the reason for a refusal comes on the second.
    QTest::newRow("features unanswered, the refusal on the error stream")
        << false << Reply{.err = QStringLiteral("error: closed\n"), .code = 1}
        << Reply{.out = QStringLiteral("PLAYSTORE_RECOVERY_STATUS=0\n")}
        << Reply{.out = QStringLiteral("PLAYSTORE_RECOVERY_STATUS=255\n"), .err = refusal + u'\n'}
        << error(developer_options_report(0, NO_OUTPUT, 255, refusal));
}

void DeveloperOptionsTest::without_shell_protocol() {
    QFETCH(bool, old_phone);
    QFETCH(Reply, features);
    QFETCH(Reply, first);
    QFETCH(Reply, second);
    QFETCH(Box, box);

    FakeAdb fake;
    if (old_phone) {
        fake.phone_without_shell_protocol();
        fake.on(DEVELOPER_OPTIONS_OFF, {first});
        fake.on(USB_DEBUGGING_OFF, {second});
    } else {
        fake.on(FEATURES, {features});
        fake.on(with_status_line(DEVELOPER_OPTIONS_OFF), {first});
        fake.on(with_status_line(USB_DEBUGGING_OFF), {second});
    }
    AppWindow window;
    BoxRecorder recorder;

    QTest::mouseClick(window.app.btn_dev_option, Qt::LeftButton);
    QCOMPARE(recorder.boxes, QList<Box>{box});
    QCOMPARE(window.app.status->text(), box.kind == BoxKind::Information
                                            ? QStringLiteral("개발자 옵션 종료 완료")
                                            : QStringLiteral("개발자 옵션 종료 오류"));
    QCOMPARE(fake.call_args(),
             (QList<QStringList>{FEATURES, with_status_line(DEVELOPER_OPTIONS_OFF), FEATURES,
                                 with_status_line(USB_DEBUGGING_OFF)}));
}

QTEST_MAIN(DeveloperOptionsTest)
#include "tst_developer_options.moc"
