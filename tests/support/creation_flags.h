#pragma once

#include <QList>

// Windows only. Records the creation flags that Qt hands to CreateProcessW for each
// process it starts (QProcess calls it from Qt6Core.dll), for as long as it lives.
// QProcess adds CREATE_NO_WINDOW by itself when the calling process has no console
// window (GetConsoleWindow() returns none), as a test process under Wine has none; the
// recorder makes Qt6Core see one, so that the flags are the caller's own.
class CreationFlagsRecorder {
public:
    CreationFlagsRecorder();
    ~CreationFlagsRecorder();
    CreationFlagsRecorder(const CreationFlagsRecorder&) = delete;
    CreationFlagsRecorder& operator=(const CreationFlagsRecorder&) = delete;

    bool installed() const { return original != nullptr && original_console_window != nullptr; }
    QList<unsigned long> flags() const;

private:
    void* original = nullptr;
    void* original_console_window = nullptr;
};
