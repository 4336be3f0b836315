#include "main/Main_u.h"

#include <QCloseEvent>

// The window's layout and start-up steps are being built; this is the bare frame.
TMain::TMain(QWidget* parent) : QMainWindow(parent) { setObjectName(QStringLiteral("Main")); }

TMain::~TMain() = default;

void TMain::SetApplicationTitle(const QString& title) {
    applicationTitle = title;
    emit applicationTitleChanged(title);
}

void TMain::closeEvent(QCloseEvent* event) { QMainWindow::closeEvent(event); }

void TMain::changeEvent(QEvent* event) { QMainWindow::changeEvent(event); }

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    return QMainWindow::eventFilter(watched, event);
}

// Moc output is compiled with the class it belongs to, so a unit is linked only when used.
#include "moc_Main_u.cpp"
