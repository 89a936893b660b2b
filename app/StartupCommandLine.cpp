#include "StartupCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <string_view>

namespace tarvex {

void DescribeCommandLine(QCommandLineParser& parser) {
    // Qt's options are single-dash words (-stylesheet, -reverse): taken as
    // letters, "-stylesheet" would ask for -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QCoreApplication::translate("Tarvex",
                                    "Turns one exported KVT price report into its price file on the desktop. "
                                    "Without REPORT, the window waits for a report to be dropped on it."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("REPORT"),
                                 QCoreApplication::translate("Tarvex", "The report to convert, as if dropped."),
                                 QStringLiteral("[REPORT]"));
}

void DescribeWidgetOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("style"),
                      QCoreApplication::translate("Tarvex", "The widget style (e.g. Fusion, Windows)."),
                      QStringLiteral("style")});
    parser.addOption({QStringLiteral("stylesheet"),
                      QCoreApplication::translate("Tarvex", "A Qt style sheet file for every window."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("widgetcount"),
                      QCoreApplication::translate("Tarvex", "Prints how many widgets were left at the end.")});
}

const char* const kDesktopUsage =
    "usage: tarvex [Qt options] [REPORT]\n"
    "       tarvex --help | --help-all | --version\n";

TextRequest AsksOnlyForText(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    // Options of the window system are unknown here; they do not hide --help.
    parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help-all"))) return TextRequest::HelpAll;
    if (parser.isSet(QStringLiteral("help"))) return TextRequest::Help;
    if (parser.isSet(QStringLiteral("version"))) return TextRequest::Version;
    return TextRequest::None;
}

std::optional<std::string> CommandLineProblem(int argc, char** argv) {
    // The program's own options are answered before the window; any other
    // option left here is one Qt does not know either.
    for (int i = 1; i < argc; ++i) {
        const std::string_view strText = argv[i];
        if (strText == "--") break;
        if (strText.size() >= 2 && strText[0] == '-') return "unknown option " + std::string(strText);
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> ReportArguments(int argc, char** argv) {
    std::vector<std::filesystem::path> reports;
    bool bOptionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view strText = argv[i];
        // Only the first "--" is a separator; a later one names a file. So "a.xml -- -b.xml"
        // yields a.xml and -b.xml, and a lone "-" or an empty argument also counts as a report.
        if (!bOptionsEnded && strText == "--")
            bOptionsEnded = true;
        else if (bOptionsEnded || strText.size() < 2 || strText[0] != '-')
            reports.emplace_back(argv[i]);
    }
    return reports;
}

}  // namespace tarvex
