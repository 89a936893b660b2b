#include "TarvexApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "StartupCommandLine.h"
#include "TarvexDlg.h"

namespace tarvex {

namespace {

// While the window system is being reached, Qt's messages are held back: a
// missing display ends in a fatal message (and an abort) after several
// warnings, and the user gets one plain line instead.
struct HeldMessage {
    QtMsgType type;
    std::string strCategory;
    QString strText;
};
std::vector<HeldMessage>* g_pHeldMessages = nullptr;
QtMessageHandler g_pfnPreviousHandler = nullptr;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& strText) {
    if (type == QtFatalMsg) {
        std::fputs(
            "Tarvex cannot open its window: no display can be reached. "
            "To convert without one, use tarvex-convert.\n",
            stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_pHeldMessages->push_back({type, context.category ? context.category : "", strText});
}

class StartupMessageGuard {
public:
    StartupMessageGuard() {
        g_pHeldMessages = &m_messages;
        g_pfnPreviousHandler = qInstallMessageHandler(HoldStartupMessage);
    }
    ~StartupMessageGuard() { Release(); }
    StartupMessageGuard(const StartupMessageGuard&) = delete;
    StartupMessageGuard& operator=(const StartupMessageGuard&) = delete;

    // The window system is reached: pass the held messages on as they came.
    void Release() {
        if (g_pHeldMessages == nullptr) return;
        qInstallMessageHandler(g_pfnPreviousHandler);
        g_pHeldMessages = nullptr;
        for (const HeldMessage& message : m_messages) {
            const QMessageLogContext context(nullptr, 0, nullptr, message.strCategory.c_str());
            if (g_pfnPreviousHandler != nullptr) g_pfnPreviousHandler(message.type, context, message.strText);
        }
        m_messages.clear();
    }

private:
    std::vector<HeldMessage> m_messages;
};

}  // namespace

CTarvexApp::CTarvexApp() = default;

CTarvexApp::~CTarvexApp() = default;

void CTarvexApp::NameApplication() {
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVEX_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
}

int CTarvexApp::Run(int& argc, char** argv) {
    NameApplication();
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    switch (AsksOnlyForText(argc, argv)) {
        case TextRequest::Help:
        case TextRequest::Version: {
            // Text only: a core application, no window system. The options
            // of Qt that may stand beside do not stop the answer.
            const QCoreApplication app(argc, argv);
            parser.parse(QCoreApplication::arguments());
            if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);  // ends the process
            parser.showVersion();                                          // ends the process
        }
        case TextRequest::HelpAll: {
            // Qt's options are those of the application that is made: a
            // widget application, on a platform that needs no display.
            std::vector<char*> arguments(argv, argv + argc);
            char szPlatformOption[] = "-platform";
            char szPlatform[] = "minimal";
            arguments.push_back(szPlatformOption);
            arguments.push_back(szPlatform);
            int nArguments = static_cast<int>(arguments.size());
            arguments.push_back(nullptr);
            // What the platform says while it starts is not the help.
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
            const QApplication app(nArguments, arguments.data());
            DescribeWidgetOptions(parser);
            // Only process() lists Qt's options, and it would stop at any other.
            parser.process(QStringList{QCoreApplication::arguments().constFirst(), QStringLiteral("--help-all")});
            return 0;
        }
        case TextRequest::None:
            break;
    }

    StartupMessageGuard guard;
    QApplication app(argc, argv);
    guard.Release();
    // Qt has taken its own options out of argv; the rest are the program's.
    if (const std::optional<std::string> problem = CommandLineProblem(argc, argv)) {
        std::fprintf(stderr, "tarvex: %s\n%s", problem->c_str(), kDesktopUsage);
        return kExitUsage;
    }
    m_startFiles = ReportArguments(argc, argv);
    InitInstance();
    return QApplication::exec();
}

void CTarvexApp::InitInstance() {
    m_pMainWnd = std::make_unique<CTarvexDlg>();
    CTarvexDlg* pDlg = m_pMainWnd.get();
    // A finished conversion, Enter and Esc all end the program alike.
    QObject::connect(pDlg, &QDialog::finished, pDlg, [] { QCoreApplication::quit(); });
    if (!m_startFiles.empty()) {
        // Taken once the window is up, exactly as a drop of these files.
        QMetaObject::invokeMethod(
            pDlg, [pDlg, files = m_startFiles] { pDlg->OnDropFiles(files); }, Qt::QueuedConnection);
    }
    pDlg->setWindowModality(Qt::ApplicationModal);
    pDlg->show();
}

}  // namespace tarvex
