#include "TarvexApp.h"

#include <QApplication>

#include "TarvexDlg.h"

namespace tarvex {

int CTarvexApp::Run(int& argc, char** argv) {
    QApplication app(argc, argv);
    // The application name stays the program file's name: it titles every message box.
    if (!InitInstance()) return 0;
    return QApplication::exec();
}

bool CTarvexApp::InitInstance() {
    // The registry key name the program registers under; nothing is stored under it.
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));

    CTarvexDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();  // a finished conversion, Enter and Esc all end the program alike
    m_pMainWnd = nullptr;
    return false;
}

}  // namespace tarvex
