#pragma once

#include <QList>

// Windows only. Records the creation flags that Qt hands to CreateProcessW for each
// process it starts (QProcess calls it from Qt6Core.dll), for as long as it lives.
class CreationFlagsRecorder {
public:
    CreationFlagsRecorder();
    ~CreationFlagsRecorder();
    CreationFlagsRecorder(const CreationFlagsRecorder&) = delete;
    CreationFlagsRecorder& operator=(const CreationFlagsRecorder&) = delete;

    bool installed() const { return original != nullptr; }
    QList<unsigned long> flags() const;

private:
    void* original = nullptr;
};
