#pragma once
// Every message of the program goes through here, so all of them look and
// behave alike.

#include <QString>

#include "run/Messages.h"

class QWidget;

namespace tarvex {

// Shows a modal box with one OK button and the given icon, titled with the
// application name (the program file's name) and owned by the program's
// active window, or by pMainWindow while the window system has none active
// (just after a dialog closed). Details, when given, are behind the box's
// details button. Returns once the user has dismissed it.
void AfxMessageBox(const QString& strText, MessageIcon icon, QWidget* pMainWindow = nullptr,
                   const QString& strDetails = QString());

// A message of the core, its texts taken from their 8-bit form.
void AfxMessageBox(const Message& message, QWidget* pMainWindow = nullptr);

// The core's 8-bit text (the system's bytes, as its paths are) for Qt.
QString FromCoreText(const std::string& strText);

}  // namespace tarvex
