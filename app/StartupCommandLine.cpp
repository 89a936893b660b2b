/*
 * Defines the command line once and reads it in two ways. Qt's parser handles the options, while a
 * separate scan of argv collects the report paths. The startup code first checks for text-only
 * requests, then creates the application and lets the parser reject unknown options, and only then
 * collects reports.
 */
#include "StartupCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <string_view>

namespace tarvex {

void DescribeCommandLine(QCommandLineParser& parser) {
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

bool AsksOnlyForText(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // The same definitions as the real run, on a throwaway parser; parse() only records what it
    // finds, whereas process() would print and exit.
    DescribeCommandLine(parser);
    // Options of the window system are unknown here; they do not hide --help.
    parser.parse(arguments);
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
           parser.isSet(QStringLiteral("version"));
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
