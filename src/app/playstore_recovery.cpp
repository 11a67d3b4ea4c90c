/*
 * Builds the window and drives its commands from button clicks on the GUI thread, where each ADB
 * call blocks until the client is done. A restore goes from a device check through a one-minute
 * countdown to two phone commands, and the device is checked again at every tick and before each
 * command. Progress appears through set_status, which paints at once because the event loop is not
 * running during a call. The flag, the seconds left and the last timer are the countdown's shared
 * state, and a modal box closes each outcome.
 */
#include "playstore_recovery.h"

#include "adb_bridge.h"
#include "message_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QString FONT_FAMILY = QStringLiteral("맑은 고딕");
const QColor BACKGROUND(0xF3, 0xF4, 0xF6);

QLabel* make_label(QWidget* parent, const QString& text, int point_size, QFont::Weight weight,
                   const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setFont(QFont(FONT_FAMILY, point_size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, BACKGROUND);
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// 18 characters wide and 2 lines high, measured in the button's own font.
QPushButton* make_button(QWidget* parent, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setFont(QFont(FONT_FAMILY, 12, QFont::Bold));
    // The font has to be set before it is measured, or the size would follow the default font.
    const QFontMetrics metrics(button->font());
    button->setFixedSize(metrics.horizontalAdvance(u'0') * 18, metrics.lineSpacing() * 2);
    return button;
}

const QString PLAY_STORE = QStringLiteral("com.android.vending");

// The box text when the phone went away during a restore; after the enable command it
// is prefixed with "1단계 이후 ".
QString connection_lost_text(const QString& adb_output) {
    return QStringLiteral("ADB 연결이 끊겨서 복구가 취소되었습니다.\n다시 연결 후 처음부터 "
                          "진행해주세요.\n\nADB 출력:\n") +
           adb_output;
}

// Both restore commands print a confirmation line on the phone. When the phone vanishes
// while one runs, the client exits with status 0 and prints nothing: that is no success.
bool run_restore_command(const QStringList& command) {
    const AdbResult result = run_adb_shell(command);
    return result.code == 0 && !result.output.isEmpty();
}

} // namespace

// The object keeps a guarded pointer to the window but does not own it. build_ui comes last
// because it parents its widgets to root.
PlayStoreRestoreApp::PlayStoreRestoreApp(QWidget* root_window)
    : root(root_window) {
    root->setWindowTitle(QStringLiteral("플레이 스토어 복구 프로그램"));
    root->setWindowIcon(QIcon(QStringLiteral(":/playstore-recovery.png")));
    root->setFixedSize(520, 330);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, BACKGROUND);
    root->setPalette(palette);
    root->setAutoFillBackground(true);
    // Closing the window, by the exit button or the close box, destroys it, and with it
    // every countdown timer.
    root->setAttribute(Qt::WA_DeleteOnClose);
    countdown_running = false;
    countdown_left = COUNTDOWN_SECONDS;
    countdown_job = nullptr;
    build_ui();
}

// Child widgets belong to root or to frame, so they go when the window goes, and the raw button
// and label pointers must not be used after that.
void PlayStoreRestoreApp::build_ui() {
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addSpacing(28);
    column->addWidget(make_label(root, QStringLiteral("플레이 스토어 복구 프로그램"), 20,
                                 QFont::Bold, QColor(0x11, 0x18, 0x27)),
                      0, Qt::AlignHCenter);
    column->addSpacing(22);

    auto* frame = new QWidget(root);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 10, 16, 10);
    grid->setHorizontalSpacing(2 * 16);
    grid->setVerticalSpacing(2 * 10);
    btn_adb = make_button(frame, QStringLiteral("adb 연결"));
    btn_restore = make_button(frame, QStringLiteral("플레이스토어 복구"));
    btn_dev_option = make_button(frame, QStringLiteral("개발자옵션 종료"));
    btn_exit = make_button(frame, QStringLiteral("프로그램종료"));
    grid->addWidget(btn_adb, 0, 0);
    grid->addWidget(btn_restore, 0, 1);
    grid->addWidget(btn_dev_option, 1, 0);
    grid->addWidget(btn_exit, 1, 1);
    column->addWidget(frame, 0, Qt::AlignHCenter);

    column->addSpacing(18);
    status =
        make_label(root, QStringLiteral("대기 중"), 10, QFont::Normal, QColor(0x37, 0x41, 0x51));
    column->addWidget(status, 0, Qt::AlignHCenter);

    column->addSpacing(8);
    // Starts empty; update_countdown fills it and the end or cancellation of a countdown clears
    // it.
    countdown_label = make_label(root, QString(), 16, QFont::Bold, QColor(0xDC, 0x26, 0x26));
    column->addWidget(countdown_label, 0, Qt::AlignHCenter);
    column->addStretch();

    // root is the context object, so these connections vanish with the window. The lambdas still
    // capture this, so the app object has to live as long as the window can emit clicks.
    QObject::connect(btn_adb, &QPushButton::clicked, root, [this] { adb_connect(); });
    QObject::connect(btn_restore, &QPushButton::clicked, root, [this] { restore_playstore(); });
    QObject::connect(btn_dev_option, &QPushButton::clicked, root,
                     [this] { close_developer_options(); });
    QObject::connect(btn_exit, &QPushButton::clicked, root, [this] { root->close(); });
}

// A new text can change the label's size, so the pending layout requests are delivered before
// repaint() draws the window synchronously. With a plain update() the text would show only after
// the blocking client call, when the next status may already have replaced it.
void PlayStoreRestoreApp::set_status(const QString& text) {
    status->setText(text);
    // Lay out and paint now, before the caller blocks on the ADB client. Only layout
    // requests are delivered: no input, timer or other event can run a command from here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    root->repaint();
}

// The exit button ignores the argument and stays enabled, so the user can leave in the middle of a
// countdown.
void PlayStoreRestoreApp::set_buttons_enabled(bool enabled) {
    btn_adb->setEnabled(enabled);
    btn_restore->setEnabled(enabled);
    btn_dev_option->setEnabled(enabled);
    btn_exit->setEnabled(true);
}

// check.output serves both boxes: it is the device listing on success and the error or explanation
// on failure.
void PlayStoreRestoreApp::adb_connect() {
    set_status(QStringLiteral("ADB 연결 확인 중..."));
    const DeviceCheck check = is_device_connected();
    if (check.connected) {
        set_status(QStringLiteral("ADB 연결 확인 완료"));
        show_message_box(root, BoxKind::Information, QStringLiteral("ADB 연결"), check.output);
    } else {
        set_status(QStringLiteral("ADB 연결 실패"));
        show_message_box(root, BoxKind::Error, QStringLiteral("ADB 연결 실패"), check.output);
    }
}

// This check runs before any button is disabled, so a missing phone leaves the window as it was.
// The first tick checks again.
void PlayStoreRestoreApp::restore_playstore() {
    const DeviceCheck check = is_device_connected();
    if (!check.connected) {
        set_status(QStringLiteral("ADB 연결 실패"));
        show_message_box(root, BoxKind::Error, QStringLiteral("ADB 연결 실패"),
                         QStringLiteral("연결된 기기가 없어서 복구를 시작할 수 없습니다.\n\nADB "
                                        "출력:\n") +
                             check.output);
        return;
    }
    start_countdown();
}

// The flag must be set before update_countdown(), which returns at once when it is false. That
// first call runs immediately, so the countdown text appears without a second's delay.
void PlayStoreRestoreApp::start_countdown() {
    countdown_running = true;
    countdown_left = COUNTDOWN_SECONDS;
    set_buttons_enabled(false);
    set_status(QStringLiteral(
        "플레이스토어 복구 중(약 1분정도 소요)... USB 연결이 끊기면 자동 취소됩니다."));
    update_countdown();
}

// One tick. With 60 left it shows "01:00" and stores 59; the 60th call shows "00:01" and stores 0;
// the 61st starts the restore. That makes 60 waits of at least a second, plus the time of the
// device check in each tick, so the whole takes longer than a minute.
void PlayStoreRestoreApp::update_countdown() {
    if (!countdown_running)
        return;
    // The check comes before the test for zero, so a phone unplugged during the last second
    // cancels the restore instead of starting it.
    const DeviceCheck check = is_device_connected();
    if (!check.connected) {
        cancel_countdown(connection_lost_text(check.output));
        return;
    }
    if (countdown_left <= 0) {
        // Cleared before the commands run, so a further call to update_countdown() returns without
        // starting a second restore.
        countdown_running = false;
        countdown_label->clear();
        execute_restore_after_countdown();
        return;
    }
    countdown_label->setText(QStringLiteral("복구 실행까지 ") + format_time(countdown_left));
    countdown_left -= 1;

    // A precise timer never fires early, so every tick waits at least a full second.
    auto* timer = new QTimer(root);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, root, [this] {
        if (root->isVisible()) // a closed window is only waiting to be destroyed
            update_countdown();
    });
    timer->start(1000);
    // The old timer may be the one whose timeout is being handled right now, so it is deleted
    // later, not on the spot. Being a QPointer, countdown_job turns null if its timer is destroyed
    // with the window.
    if (countdown_job)
        countdown_job->deleteLater(); // it has fired: it started this tick or an earlier one
    countdown_job = timer;
}

// Reached from a tick or from the final check before the first command. The timer, counter, label
// and buttons are reset before the box opens, because a modal box runs its own event loop, in
// which a timer left armed could tick.
void PlayStoreRestoreApp::cancel_countdown(const QString& reason) {
    countdown_running = false;
    if (countdown_job) {
        countdown_job->stop(); // harmless when it has fired already
        countdown_job->deleteLater();
        countdown_job = nullptr;
    }
    countdown_left = COUNTDOWN_SECONDS;
    countdown_label->clear();
    set_buttons_enabled(true);
    set_status(QStringLiteral("복구 취소됨"));
    show_message_box(root, BoxKind::Error, QStringLiteral("복구 취소"), reason);
}

// Runs with the countdown over and the buttons still disabled; each way out enables them again,
// the first through cancel_countdown(). The install command is sent even when the enable command
// failed, and success needs both.
void PlayStoreRestoreApp::execute_restore_after_countdown() {
    DeviceCheck check = is_device_connected();
    if (!check.connected) {
        cancel_countdown(connection_lost_text(check.output));
        return;
    }

    set_status(QStringLiteral("Play Store 활성화 중..."));
    const bool enabled =
        run_restore_command({QStringLiteral("pm"), QStringLiteral("enable"), PLAY_STORE});

    // The enable command may already have taken effect and is not undone, so this exit uses its
    // own text with the "1단계 이후 " prefix. The countdown was cleared earlier, so only the buttons
    // and status need resetting.
    check = is_device_connected();
    if (!check.connected) {
        set_buttons_enabled(true);
        set_status(QStringLiteral("복구 취소됨"));
        show_message_box(root, BoxKind::Error, QStringLiteral("복구 취소"),
                         QStringLiteral("1단계 이후 ") + connection_lost_text(check.output));
        return;
    }

    set_status(QStringLiteral("Play Store 재설치 처리 중..."));
    const bool installed = run_restore_command({QStringLiteral("cmd"), QStringLiteral("package"),
                                                QStringLiteral("install-existing"), PLAY_STORE});

    // The buttons come back before the result box, which does not return until the user closes it.
    set_buttons_enabled(true);
    if (enabled && installed) {
        set_status(QStringLiteral("복구 완료"));
        show_message_box(root, BoxKind::Information, QStringLiteral("복구 완료"),
                         QStringLiteral("플레이스토어 복구가 완료되었습니다."));
    } else {
        set_status(QStringLiteral("복구 중 오류 발생"));
        show_message_box(root, BoxKind::Error, QStringLiteral("복구 오류"),
                         QStringLiteral("플레이스토어 복구 중 오류가 발생했습니다."));
    }
}

// Minutes and seconds, each padded to two digits: 60 gives "01:00" and 59 gives "00:59".
QString PlayStoreRestoreApp::format_time(int seconds) {
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void PlayStoreRestoreApp::close_developer_options() {
    set_status(QStringLiteral("개발자 옵션 종료 중..."));
    const auto put_global_off = [](const QString& setting) {
        return run_adb_shell({QStringLiteral("settings"), QStringLiteral("put"),
                              QStringLiteral("global"), setting, QStringLiteral("0")});
    };
    // adb_enabled goes last because switching it off ends USB debugging, which carries these
    // commands. The second command is sent whatever the first returned, so the box can report both
    // codes.
    const AdbResult developer_options =
        put_global_off(QStringLiteral("development_settings_enabled"));
    const AdbResult usb_debugging = put_global_off(QStringLiteral("adb_enabled"));

    // Stands in for empty output, so the box has no blank section under a result code.
    const auto shown = [](const QString& output) {
        return output.isEmpty() ? QStringLiteral("출력 없음") : output;
    };
    // One arg() call, so that a '%' in the phone's output is never taken for a placeholder.
    const QString result_text =
        QStringLiteral("개발자 옵션 종료 명령 실행\n\ndevelopment_settings_enabled 결과 코드: "
                       "%1\n내용:\n%2\n\nadb_enabled 결과 코드: %3\n내용:\n%4")
            .arg(QString::number(developer_options.code), shown(developer_options.output),
                 QString::number(usb_debugging.code), shown(usb_debugging.output));

    if (developer_options.code == 0 && usb_debugging.code == 0) {
        set_status(QStringLiteral("개발자 옵션 종료 완료"));
        show_message_box(root, BoxKind::Information, QStringLiteral("완료"), result_text);
    } else {
        set_status(QStringLiteral("개발자 옵션 종료 오류"));
        show_message_box(root, BoxKind::Error, QStringLiteral("오류"), result_text);
    }
}
