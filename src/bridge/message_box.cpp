/*
 * Shows a modal Qt box, or passes the request to a replacement handler when one is installed.
 */
#include "message_box.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace {

// The function-local static is constructed on first use, so a handler can be installed at any
// point of start-up.
MessageBoxHandler& current_handler() {
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

void show_message_box(QWidget* parent, BoxKind kind, const QString& title, const QString& body) {
    if (const auto& handler = current_handler()) {
        handler(parent, kind, title, body);
        return;
    }
    if (!parent)
        parent = QApplication::activeWindow(); // centred over the program's window
    if (kind == BoxKind::Information)
        QMessageBox::information(parent, title, body);
    else
        QMessageBox::critical(parent, title, body);
}

MessageBoxHandler set_message_box_handler(MessageBoxHandler handler) {
    // Returning the previous handler lets a caller put it back afterwards.
    return std::exchange(current_handler(), std::move(handler));
}
