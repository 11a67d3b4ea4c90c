#pragma once

#include <QString>

#include <functional>

class QWidget;

enum class BoxKind { Information, Error };

// Opens a modal box with a single button and returns once the user has closed it.
void show_message_box(QWidget* parent, BoxKind kind, const QString& title, const QString& body);

// Replaces how boxes are shown, so that tests can read them without a click.
// An empty handler restores the real modal boxes. Returns the handler that was in place.
using MessageBoxHandler =
    std::function<void(QWidget* parent, BoxKind kind, const QString& title, const QString& body)>;
MessageBoxHandler set_message_box_handler(MessageBoxHandler handler);
