#pragma once

#include "playstore_recovery.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

// The program's window as main sets it up, shown and exposed. The window may be closed,
// and so destroyed, by the test; whatever is left is destroyed with the fixture.
struct AppWindow {
    QPointer<QWidget> root = new QWidget;
    PlayStoreRestoreApp app{root};

    AppWindow() {
        root->show();
        if (!QTest::qWaitForWindowExposed(root))
            qFatal("the window was never exposed");
    }
    ~AppWindow() { delete root; }
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;
};
