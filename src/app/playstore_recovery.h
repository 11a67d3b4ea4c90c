#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

inline constexpr int COUNTDOWN_SECONDS = 60;

// The program's window: four buttons, a status line and the restore countdown.
// It sets up the window it is given, which is destroyed when the user ends the program.
class PlayStoreRestoreApp {
public:
    explicit PlayStoreRestoreApp(QWidget* root);

    void set_status(const QString& text);
    void set_buttons_enabled(bool enabled);

    void adb_connect();

    void restore_playstore();
    void start_countdown();
    void update_countdown();
    void cancel_countdown(const QString& reason);
    void execute_restore_after_countdown();
    static QString format_time(int seconds);

    void close_developer_options();

    QPointer<QWidget> root;
    QPushButton* btn_adb = nullptr;
    QPushButton* btn_restore = nullptr;
    QPushButton* btn_dev_option = nullptr;
    QPushButton* btn_exit = nullptr;
    QLabel* status = nullptr;
    QLabel* countdown_label = nullptr;

    bool countdown_running = false;
    int countdown_left = COUNTDOWN_SECONDS;
    QPointer<QTimer> countdown_job; // the last armed tick timer, kept after it has fired

private:
    void build_ui();
};
