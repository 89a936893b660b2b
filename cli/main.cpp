// tarvex-convert: the headless converter, the same conversion run as the
// desktop program with its messages on the terminal.

#include "ConvertCommand.h"
#include "DesktopFolder.h"

#include <iostream>

int main(int argc, char* argv[]) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return tarvex::cli::RunConvertCommand(arguments, std::cout, std::cerr, tarvex::FindDesktopFolder);
}
