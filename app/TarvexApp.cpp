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

#ifndef TARVEX_VERSION
#define TARVEX_VERSION "1.0.0.1"
#endif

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
    if (!InitInstance()) return 0;
    return QApplication::exec();
}

bool CTarvexApp::InitInstance() {
    // The registry key name the program registers under; nothing is stored under it.
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));

    CTarvexDlg dlg;
    m_pMainWnd = &dlg;
    if (!m_startFiles.empty()) {
        // Taken once the window is up, exactly as a drop of these files.
        QMetaObject::invokeMethod(
            &dlg, [&dlg, files = m_startFiles] { dlg.OnDropFiles(files); }, Qt::QueuedConnection);
    }
    dlg.DoModal();  // a finished conversion, Enter and Esc all end the program alike
    m_pMainWnd = nullptr;
    return false;
}

}  // namespace tarvex
