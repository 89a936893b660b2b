#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace tarvex {

namespace {

// The window the user is working in: the active one; between two
// activations, the top modal dialog or else the main window.
QWidget* ActiveOwner(QWidget* pMainWindow) {
    if (QWidget* pActive = QApplication::activeWindow()) return pActive;
    if (QWidget* pModal = QApplication::activeModalWidget()) return pModal;
    return pMainWindow;
}

}  // namespace

void AfxMessageBox(const QString& strText, MessageIcon icon, QWidget* pMainWindow) {
    const QMessageBox::Icon nIcon = icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information;
    QMessageBox box(nIcon, QApplication::applicationName(), strText, QMessageBox::Ok, ActiveOwner(pMainWindow));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace tarvex
