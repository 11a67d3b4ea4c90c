/*
 * Checks the main window through Qt Test: its starting look, its layout, the button gate, status
 * repainting, the adb connection button and closing. Each test builds its own AppWindow and
 * reaches the widgets through its app and root members, so no widget state carries over between
 * tests. The connection test also sets up a fake adb and a message box recorder before it clicks,
 * then compares status, boxes and calls with the expectations of its data row.
 */
#include "adb_bridge.h"
#include "app_window.h"
#include "test_support.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Grows by one for each paint event, since the comparison in eventFilter adds as 0 or 1.
    int paints = 0;

protected:
    // Returning false passes the event on, so the watched widget still paints itself while it is
    // being counted.
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The order matters: initial_state pairs these by index with its list of captions, so a change
// here needs the same change there.
QList<QPushButton*> buttons(const PlayStoreRestoreApp& app) {
    return {app.btn_adb, app.btn_restore, app.btn_dev_option, app.btn_exit};
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data isn't run
// as a test; it fills the table for the slot of the same name, which then runs once per row.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initial_state();
    void layout_fits_the_fixed_window();
    void button_gate_data();
    void button_gate();
    void status_is_painted_before_the_caller_goes_on();
    void adb_connect_data();
    void adb_connect();
    void closing_destroys_the_window_data();
    void closing_destroys_the_window();
};

void WindowTest::initial_state() {
    AppWindow window;
    const PlayStoreRestoreApp& app = window.app;
    QCOMPARE(window.root->windowTitle(), QStringLiteral("플레이 스토어 복구 프로그램"));
    // The program's own icon, from its resources, in the sizes title bars and task bars use.
    const QIcon icon = window.root->windowIcon();
    QVERIFY(!icon.isNull());
    // QIcon may return a pixmap smaller than requested, so equality shows that the size is really
    // covered. The device independent size keeps the check valid on scaled screens, where the
    // pixmap may hold more pixels.
    for (const int size : {16, 32, 256})
        QCOMPARE(icon.pixmap(size).deviceIndependentSize(), QSizeF(size, size));
    const QImage image = icon.pixmap(256).toImage();
    QCOMPARE(image.pixelColor(62, 128), QColor("#1f2937"));    // the phone's frame
    QCOMPARE(image.pixelColor(4, 4), QColor(Qt::transparent)); // around it
    QCOMPARE(window.root->size(), QSize(520, 330));
    // Minimum and maximum both equal the current size, which is what stops the user from resizing
    // the window.
    QCOMPARE(window.root->minimumSize(), QSize(520, 330));
    QCOMPARE(window.root->maximumSize(), QSize(520, 330));
    QCOMPARE(window.root->palette().color(QPalette::Window), QColor("#F3F4F6"));

    QCOMPARE(app.status->text(), QStringLiteral("대기 중"));
    QCOMPARE(app.countdown_label->text(), QString());
    QCOMPARE(app.countdown_label->palette().color(QPalette::WindowText), QColor("#DC2626"));
    QCOMPARE(app.status->palette().color(QPalette::WindowText), QColor("#374151"));
    QCOMPARE(app.countdown_label->font().pointSize(), 16);
    QVERIFY(app.countdown_label->font().bold());
    QCOMPARE(app.status->font().pointSize(), 10);
    QVERIFY(!app.status->font().bold());

    const QStringList texts{"adb 연결", "플레이스토어 복구", "개발자옵션 종료", "프로그램종료"};
    for (int i = 0; i < 4; ++i) {
        QPushButton* button = buttons(app)[i];
        QCOMPARE(button->text(), texts[i]);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->font().family(), QStringLiteral("맑은 고딕"));
        QCOMPARE(button->font().pointSize(), 12);
        QVERIFY(button->font().bold());
    }
    QVERIFY(!app.countdown_running);
    QCOMPARE(app.countdown_left, COUNTDOWN_SECONDS);
    QVERIFY(app.countdown_job.isNull());
}

void WindowTest::layout_fits_the_fixed_window() {
    AppWindow window;
    const PlayStoreRestoreApp& app = window.app;
    // A widget's own geometry is relative to its parent, so positions are mapped to the root
    // window before they are compared. The widget must be a descendant of root for mapTo to work.
    const auto in_window = [&](QWidget* widget) {
        return QRect(widget->mapTo(window.root, QPoint(0, 0)), widget->size());
    };
    const QRect adb = in_window(app.btn_adb), restore = in_window(app.btn_restore),
                dev = in_window(app.btn_dev_option), exit = in_window(app.btn_exit);

    // Two by two, with 2 x 16 pixels between columns and 2 x 10 between rows.
    QCOMPARE(restore.top(), adb.top());
    QCOMPARE(exit.top(), dev.top());
    QCOMPARE(dev.left(), adb.left());
    QCOMPARE(exit.left(), restore.left());
    // QRect::right() is left + width - 1, the last column inside, hence the extra - 1. A button at
    // 10 with width 100 ends at 109, and a neighbour at 142 gives 142 - 109 - 1 = 32 free pixels.
    QCOMPARE(restore.left() - adb.right() - 1, 32);
    QCOMPARE(dev.top() - adb.bottom() - 1, 20);

    // Everything shows in full, in order from top to bottom, centred.
    const QRect client(QPoint(0, 0), window.root->size());
    QRect previous = adb;
    for (QWidget* widget :
         {static_cast<QWidget*>(app.status), static_cast<QWidget*>(app.countdown_label)}) {
        const QRect rect = in_window(widget);
        QVERIFY(client.contains(rect));
        QVERIFY(rect.top() > previous.bottom());
        previous = rect;
    }
    QVERIFY(client.contains(exit));
    // The client's right() is 519, so this holds when the left margin, adb.left(), equals the
    // right margin, 519 - exit.right().
    QCOMPARE(adb.left() + exit.right(), client.right()); // centred grid
    QCOMPARE(adb.width(), app.btn_adb->fontMetrics().horizontalAdvance(u'0') * 18);
}

void WindowTest::button_gate_data() {
    QTest::addColumn<bool>("enabled");
    QTest::newRow("disabled") << false;
    QTest::newRow("enabled") << true;
}

void WindowTest::button_gate() {
    QFETCH(bool, enabled);
    AppWindow window;
    PlayStoreRestoreApp& app = window.app;
    // Starting from the opposite state makes a call that changes nothing fail. In the "enabled"
    // row this disables the exit button too.
    for (QPushButton* button : buttons(app))
        button->setEnabled(!enabled);

    app.set_buttons_enabled(enabled);
    QCOMPARE(app.btn_adb->isEnabled(), enabled);
    QCOMPARE(app.btn_restore->isEnabled(), enabled);
    QCOMPARE(app.btn_dev_option->isEnabled(), enabled);
    // The exit button must end up enabled in both rows: left alone when the others are disabled,
    // and switched back on when they are enabled.
    QVERIFY(app.btn_exit->isEnabled());
}

void WindowTest::status_is_painted_before_the_caller_goes_on() {
    AppWindow window;
    PlayStoreRestoreApp& app = window.app;
    PaintCounter counter;
    app.status->installEventFilter(&counter);
    bool timer_ran = false;
    // A zero timer fires as soon as the event loop handles timers, so it reveals whether
    // set_status runs a full event loop to get its painting done.
    QTimer::singleShot(0, [&] { timer_ran = true; });

    const QString text =
        QStringLiteral("플레이스토어 복구 중(약 1분정도 소요)... USB 연결이 끊기면 "
                       "자동 취소됩니다.");
    app.set_status(text);

    QCOMPARE(app.status->text(), text);
    QVERIFY(counter.paints > 0);                                    // painted already
    QVERIFY(app.status->width() >= app.status->sizeHint().width()); // laid out for the new text
    QVERIFY(!timer_ran); // no timer, and so no countdown tick, ran inside
    // Now the event loop does run, which proves the timer was pending all along and the check
    // above meant something.
    QTRY_VERIFY(timer_ran);
}

void WindowTest::adb_connect_data() {
    QTest::addColumn<bool>("client_present");
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("status");
    QTest::addColumn<Box>("box");

    // The expected text is the output followed directly by the error text, with the final newline
    // trimmed and the blank line in the middle kept.
    QTest::newRow("ready phone")
        << true << LISTING_READY + QStringLiteral("emulator-5554\tdevice\n")
        << QStringLiteral("* daemon started successfully\n") << QStringLiteral("ADB 연결 확인 완료")
        << Box{BoxKind::Information, QStringLiteral("ADB 연결"),
               QStringLiteral("List of devices attached\nR58M12AB3CD\tdevice\n\n"
                              "emulator-5554\tdevice\n* daemon started successfully")};
    // The client runs here but lists only the heading, which must count as a failure, with the
    // heading still shown to the user.
    QTest::newRow("no phone") << true << LISTING_HEADING << QString()
                              << QStringLiteral("ADB 연결 실패")
                              << Box{BoxKind::Error, QStringLiteral("ADB 연결 실패"),
                                     QStringLiteral("List of devices attached")};
    QTest::newRow("no client") << false << QString() << QString() << QStringLiteral("ADB 연결 실패")
                               << Box{BoxKind::Error, QStringLiteral("ADB 연결 실패"),
                                      QStringLiteral("adb.exe 없음")};
}

void WindowTest::adb_connect() {
    QFETCH(bool, client_present);
    QFETCH(QString, listing);
    QFETCH(QString, err);
    QFETCH(QString, status);
    QFETCH(Box, box);

    FakeAdb fake;
    fake.on({"devices"}, {{.out = listing, .err = err}});
    if (!client_present)
        fake.remove_client();
    AppWindow window;
    BoxRecorder boxes;

    // The click is delivered synchronously and the checks follow without waiting, so the handler
    // must have finished by the time this returns. The recorder has to exist before the click to
    // catch the box.
    QTest::mouseClick(window.app.btn_adb, Qt::LeftButton);
    QCOMPARE(window.app.status->text(), status);
    // Comparing whole lists also fails on a second, unexpected box.
    QCOMPARE(boxes.boxes, QList<Box>{box});
    // One click may start the client only once, and without a client no call is recorded.
    QCOMPARE(fake.call_args().size(), client_present ? 1 : 0);
    for (QPushButton* button : buttons(window.app))
        QVERIFY(button->isEnabled());
}

void WindowTest::closing_destroys_the_window_data() {
    QTest::addColumn<bool>("by_exit_button");
    QTest::newRow("exit button") << true;
    QTest::newRow("close box") << false;
}

void WindowTest::closing_destroys_the_window() {
    QFETCH(bool, by_exit_button);
    AppWindow window;
    if (by_exit_button)
        QTest::mouseClick(window.app.btn_exit, Qt::LeftButton);
    else
        window.root->close();
    // Retries while events are processed, so the window may be deleted either at once or later
    // from the event loop; root turns null once it is gone.
    QTRY_VERIFY(window.root.isNull());
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
