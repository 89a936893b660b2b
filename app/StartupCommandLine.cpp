#include "StartupCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <string>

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
    DescribeCommandLine(parser);
    // Options of the window system are unknown here; they do not hide --help.
    parser.parse(arguments);
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
           parser.isSet(QStringLiteral("version"));
}

namespace {

struct Argument {
    std::string strText;  // for telling options apart
    std::filesystem::path path;
};

std::vector<Argument> ProgramArguments(int argc, char** argv) {
    std::vector<Argument> arguments;
#ifdef _WIN32
    // argv holds the ANSI code page's bytes; Qt keeps the wide command line.
    (void)argc;
    (void)argv;
    for (const QString& strArgument : QCoreApplication::arguments())
        arguments.push_back({strArgument.toStdString(), std::filesystem::path(strArgument.toStdWString())});
#else
    for (int i = 0; i < argc; ++i) arguments.push_back({argv[i], std::filesystem::path(argv[i])});
#endif
    return arguments;
}

}  // namespace

std::vector<std::filesystem::path> ReportArguments(int argc, char** argv) {
    const std::vector<Argument> arguments = ProgramArguments(argc, argv);
    std::vector<std::filesystem::path> reports;
    bool bOptionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& strText = arguments[i].strText;
        if (!bOptionsEnded && strText == "--")
            bOptionsEnded = true;
        else if (bOptionsEnded || strText.size() < 2 || strText[0] != '-')
            reports.push_back(arguments[i].path);
    }
    return reports;
}

}  // namespace tarvex
