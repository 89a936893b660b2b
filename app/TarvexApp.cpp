#include "TarvexApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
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

int CTarvexApp::Run(int& argc, char** argv) {
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVEX_VERSION));
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    if (AsksOnlyForText(argc, argv)) {
        // Text only: a core application, no window system.
        const QCoreApplication app(argc, argv);
        parser.process(app);  // prints the help or the version and ends the process
        return 0;
    }

    StartupMessageGuard guard;
    QApplication app(argc, argv);
    guard.Release();
    // The application name stays the program's name: it titles every message box.
    parser.process(app);  // an unknown option: says so and ends the process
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
