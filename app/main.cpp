// Tarvex: drop one exported KVT price report on the window, get the price
// file on the desktop.

#include <QCoreApplication>

#include "TarvexApp.h"
#include "files/TemporaryFileCleanup.h"

// The one application object, made during static initialisation.
tarvex::CTarvexApp theApp;

int main(int argc, char** argv) {
#ifdef TARVEX_APP_TITLE
    // The program file's name is lower case here; the title of every window
    // and message box stays the program's name.
    QCoreApplication::setApplicationName(QStringLiteral(TARVEX_APP_TITLE));
#endif
    tarvex::InstallTemporaryFileCleanup();
    return theApp.Run(argc, argv);
}
