// Tarvex: drop one exported KVT price report on the window, get the price
// file on the desktop.

#include "TarvexApp.h"

// The one application object, made during static initialisation.
tarvex::CTarvexApp theApp;

int main(int argc, char** argv) { return theApp.Run(argc, argv); }
