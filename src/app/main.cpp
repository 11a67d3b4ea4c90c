/*
 * Gives a heap-allocated window to the app object and runs the event loop until it ends.
 */
#include "playstore_recovery.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    auto* root = new QWidget; // destroyed when it is closed
    PlayStoreRestoreApp app(root);
    root->show();
    return QApplication::exec();
}
