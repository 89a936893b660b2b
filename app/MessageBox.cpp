#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "forms/PriceRowErrors.h"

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

QString FromCoreText(const std::string& strText) {
    return QString::fromLocal8Bit(strText.data(), static_cast<qsizetype>(strText.size()));
}

void AfxMessageBox(const QString& strText, MessageIcon icon, QWidget* pMainWindow, const QString& strDetails) {
    const QMessageBox::Icon nIcon = icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information;
    QMessageBox box(nIcon, QApplication::applicationName(), strText, QMessageBox::Ok, ActiveOwner(pMainWindow));
    if (!strDetails.isEmpty()) box.setDetailedText(strDetails);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void AfxMessageBox(const Message& message, QWidget* pMainWindow) {
    // The error rows of a price file behind "Show Details...", as many as a box can list.
    AfxMessageBox(FromCoreText(message.strText), message.icon, pMainWindow,
                  FromCoreText(FirstErrorRows(message.strDetails)));
}

}  // namespace tarvex
