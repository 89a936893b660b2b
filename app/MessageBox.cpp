#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace tarvex {

namespace {

// The window the user is working in: the active one, or, before the window
// system has activated anything, the top modal dialog.
QWidget* ActiveOwner() {
    if (QWidget* pActive = QApplication::activeWindow()) return pActive;
    return QApplication::activeModalWidget();
}

}  // namespace

void AfxMessageBox(const QString& strText, MessageIcon icon) {
    const QMessageBox::Icon nIcon =
        icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information;
    QMessageBox box(nIcon, QApplication::applicationName(), strText, QMessageBox::Ok, ActiveOwner());
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace tarvex
