#pragma once
// Every message of the program goes through here, so all of them look and
// behave alike.

#include <QString>

#include "ConversionPlatform.h"

class QWidget;

namespace tarvex {

// Shows a modal box with one OK button and the given icon, titled with the
// application name (the program file's name) and owned by the program's
// active window, or by pMainWindow while the window system has none active
// (just after a dialog closed). Returns once the user has dismissed it.
void AfxMessageBox(const QString& strText, MessageIcon icon, QWidget* pMainWindow = nullptr);

}  // namespace tarvex
