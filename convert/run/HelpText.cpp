#include "run/HelpText.h"

#include "run/PriceFileKind.h"

namespace tarvex {

std::string DesktopHelpText(const std::string& strDesktopFolder) {
    return "Drag the report file exported from KVT onto this window, or press Ctrl+O or double-click the window "
           "to choose it. Its name must contain " +
           KindCodeList() + ".\n\nFor " + XmlKindCodeList() +
           " you then pick the effective date, a Sunday or a Friday.\n\nThe price file (" + PriceFileNameList() +
           ") is written to your desktop folder:\n" +
           (strDesktopFolder.empty() ? std::string("(the desktop folder cannot be found)") : strDesktopFolder) +
           "\n\nTarvex closes once the price file is written.";
}

std::string CommandLineHelpText() {
    return "Converts one exported report file into its price file, written to the desktop folder or to\n"
           "--output-dir. The report's path must contain " +
           KindCodeList() + ";\nit gives " + PriceFileNameList() + ".\nFor " + XmlKindCodeList() +
           " give --effective-date MM/DD/YYYY, a Sunday or a Friday.\n";
}

}  // namespace tarvex
