// How the program starts: a report named on the command line, --help and
// --version without a window, no display at all, and the file chooser.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "GuiTestSupport.h"
#include "TarvexApp.h"
#include "TarvexDlg.h"

using tarvex::test::DesktopPath;
using tarvex::test::ModalScript;
using tarvex::test::ReadBytes;
using tarvex::test::ShownMessage;

namespace {

// Two kinds of test: some drive the application object inside this process, with a script
// answering the modal windows while the event loop runs, and others start the built program as a
// child process and compare its exit code and output. The child gets an environment without a
// display, so a run that ends with 0 cannot have needed a window. For the application object the
// start files and the script must be in place before InitInstance, since its work goes on inside
// exec().
struct ProgramRun {
    // -1 stands for a run that crashed, did not start or was killed; no test expects it.
    int nExit = -1;
    QByteArray stdOut;
    QByteArray stdErr;
};

// The program file run on the given platform with no display: for "xcb"
// X11 is asked for and no server is named.
ProgramRun RunProgram(const QStringList& arguments, const QString& strPlatform) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), strPlatform);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARVEX_APP_BINARY), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    ProgramRun run;
    run.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.stdOut = process.readAllStandardOutput();
    run.stdErr = process.readAllStandardError();
    return run;
}

ProgramRun RunWithoutDisplay(const QStringList& arguments) { return RunProgram(arguments, QStringLiteral("xcb")); }

// Returns a bool so that the test itself can put it in QVERIFY and stop there. Windows no step had
// expected go to the log, because the failed check would show just "false".
bool RunScript(ModalScript& script) {
    if (!QTest::qWaitFor([&] { return script.Finished(); }, 10000)) return false;
    script.Stop();
    if (!script.Unexpected().isEmpty()) qWarning("unexpected: %s", qPrintable(script.Unexpected().join(u'\n')));
    return script.Unexpected().isEmpty();
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init() { tarvex::test::ClearTemporaryHome(); }
    void reportOnTheCommandLineIsConvertedAsADrop();
    void twoReportsOnTheCommandLineAreRefusedAsADropOfTwo();
    void helpAndVersionPrintWithoutAWindow_data();
    void helpAndVersionPrintWithoutAWindow();
    void noDisplayGivesOneLineAndExitOne();
    void unknownOptionNamesItselfOnceAndExitsTwo();
    void desktopFileNameIsTheDesktopEntrys();
    void chooserTakesOneReportFromTheDocumentsFolder();
};

void TestStartup::reportOnTheCommandLineIsConvertedAsADrop() {
    if (!tarvex::test::DesktopIsTemporary()) QSKIP("the desktop folder cannot be pointed at a temporary folder");
    const QString strReport = tarvex::test::WriteReport(QStringLiteral("a006-opened.xml"), {{"707", "12.50"}});
    tarvex::CTarvexApp app;
    app.m_startFiles = {strReport.toStdString()};
    ShownMessage done;
    ModalScript script;
    // InitInstance shows the main window as a modal window, so the script would meet it first; it
    // is passed over, and the first real step gets the completion message.
    script.PassOverMainWindow().ThenAcknowledge(&done);
    app.InitInstance();
    QCOMPARE(QApplication::exec(), 0);  // ends once the finished conversion has ended the window
    QVERIFY(RunScript(script));
    QCOMPARE(done.strText, QStringLiteral("Export Complete.\nEntries written to price file: 1."));
    QCOMPARE(done.strOwnerClass, QStringLiteral("tarvex::CTarvexDlg"));
    QCOMPARE(ReadBytes(QDir(DesktopPath()).filePath(QStringLiteral("a006price.txt"))), QByteArray("707,12.50\r\n"));
}

void TestStartup::twoReportsOnTheCommandLineAreRefusedAsADropOfTwo() {
    const QString strFirst = tarvex::test::WriteReport(QStringLiteral("a006-one.xml"), {{"707", "12.50"}});
    const QString strSecond = tarvex::test::WriteReport(QStringLiteral("a006-two.xml"), {{"808", "3.10"}});
    tarvex::CTarvexApp app;
    app.m_startFiles = {strFirst.toStdString(), strSecond.toStdString()};
    QString strRefusal;
    ModalScript script;
    script.PassOverMainWindow().Then([&](QWidget* pWidget) {
        auto* pBox = qobject_cast<QMessageBox*>(pWidget);
        // Any other window leaves the text empty, which fails the comparison below, but it is
        // still closed so that the loop can end.
        if (pBox != nullptr) strRefusal = pBox->text();
        qobject_cast<QDialog*>(pWidget)->done(QMessageBox::Ok);
        // The refusal leaves the window open; Esc ends it once the box is gone.
        QTimer::singleShot(0, [&app] { app.m_pMainWnd->OnCancel(); });
    });
    // After a refusal nothing else would end the window, and exec() would wait for ever without
    // the step's timer.
    app.InitInstance();
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(RunScript(script));
    QCOMPARE(strRefusal, QStringLiteral("Only Drag 1 file, please."));
    QVERIFY(tarvex::test::FolderEntries(DesktopPath()).isEmpty());
}

void TestStartup::helpAndVersionPrintWithoutAWindow_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("--help") << QStringLiteral("--help") << QByteArray("[options] [REPORT]");
    QTest::newRow("-h") << QStringLiteral("-h") << QByteArray("--version");
    QTest::newRow("--version") << QStringLiteral("--version") << QByteArray("Tarvex " TARVEX_VERSION "\n");
    QTest::newRow("-v") << QStringLiteral("-v") << QByteArray("Tarvex 1.0.0.1\n");
    // Qt's own options, the widgets' and the window system's.
    QTest::newRow("--help-all widgets") << QStringLiteral("--help-all") << QByteArray("--stylesheet <file>");
    QTest::newRow("--help-all platform") << QStringLiteral("--help-all") << QByteArray("--platform <platformName");
    // Qt's options beside do not stand in the way, nor spell -h or -v.
    QTest::newRow("-stylesheet x --version")
        << QStringLiteral("-stylesheet x --version") << QByteArray("Tarvex 1.0.0.1\n");
    QTest::newRow("-reverse -style fusion --help")
        << QStringLiteral("-reverse -style fusion --help") << QByteArray("[options] [REPORT]");
}

void TestStartup::helpAndVersionPrintWithoutAWindow() {
    QFETCH(QString, option);
    QFETCH(QByteArray, expected);
    // A window would need the display that is not there, and end with 1.
    const ProgramRun run = RunWithoutDisplay(option.split(u' '));
    QCOMPARE(run.nExit, 0);
    QVERIFY2(run.stdOut.contains(expected), run.stdOut.constData());
    QCOMPARE(run.stdErr, QByteArray());
}

void TestStartup::unknownOptionNamesItselfOnceAndExitsTwo() {
    // Qt takes -stylesheet FILE and -reverse; -bogus is nobody's.
    QTemporaryDir dir;
    const QString strStyleSheet = dir.filePath(QStringLiteral("plain.qss"));
    QFile styleSheet(strStyleSheet);
    QVERIFY(styleSheet.open(QIODevice::WriteOnly) && styleSheet.write("QLabel { color: black; }\n") > 0);
    styleSheet.close();
    const ProgramRun run =
        RunProgram({QStringLiteral("-stylesheet"), strStyleSheet, QStringLiteral("-reverse"), QStringLiteral("-bogus")},
                   QStringLiteral("offscreen"));
    QCOMPARE(run.nExit, 2);
    QCOMPARE(run.stdOut, QByteArray());
    const QByteArray expected(
        "tarvex: unknown option -bogus\n"
        "usage: tarvex [Qt options] [REPORT]\n"
        "       tarvex --help | --help-all | --version\n");
    // Qt may warn about the session first (XDG_RUNTIME_DIR); nothing else.
    QVERIFY2(run.stdErr.endsWith(expected), run.stdErr.constData());
    QCOMPARE(run.stdErr.count("unknown option"), 1);
    QVERIFY2(!run.stdErr.contains("stylesheet") && !run.stdErr.contains("reverse"), run.stdErr.constData());
}

void TestStartup::noDisplayGivesOneLineAndExitOne() {
    const ProgramRun run = RunWithoutDisplay({});
    QCOMPARE(run.nExit, 1);
    // Compared as a whole, so an extra line from Qt about the missing display would fail here.
    QCOMPARE(run.stdErr, QByteArray("Tarvex cannot open its window: no display can be reached. "
                                    "To convert without one, use tarvex-convert.\n"));
    QCOMPARE(run.stdOut, QByteArray());
}

void TestStartup::desktopFileNameIsTheDesktopEntrys() {
    // The window's class, which the entry's StartupWMClass names, is read
    // from a real window under X11 (check-accessibility).
    tarvex::CTarvexApp::NameApplication();
    const QString strName = QGuiApplication::desktopFileName();
    QCOMPARE(strName, QStringLiteral("org.tarvex.Tarvex"));
    const QDir resources(QStringLiteral(TARVEX_ICON_DIR "/.."));
    QVERIFY2(QFile::exists(resources.filePath(strName + QStringLiteral(".desktop"))), qPrintable(strName));
    QFile metainfo(resources.filePath(strName + QStringLiteral(".metainfo.xml")));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QVERIFY(
        metainfo.readAll().contains("<launchable type=\"desktop-id\">" + strName.toUtf8() + ".desktop</launchable>"));
}

void TestStartup::chooserTakesOneReportFromTheDocumentsFolder() {
    const QString strDocuments = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // canonicalPath() gives an empty string for a folder that does not exist, so the comparison at
    // the end needs the folder to be there.
    QVERIFY(QDir().mkpath(strDocuments));
    tarvex::CTarvexDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Starts as a mode the test does not expect, so a chooser that did not appear cannot pass for
    // the right one.
    QFileDialog::FileMode mode = QFileDialog::Directory;
    QStringList filters;
    QString strSelectedFilter, strFolder;
    ModalScript script;
    script.Then([&](QWidget* pWidget) {
        auto* pChooser = qobject_cast<QFileDialog*>(pWidget);
        if (pChooser != nullptr) {
            // Everything is copied out while the chooser is open, and the checks run after it has
            // closed; a failing check in here would leave just the step.
            mode = pChooser->fileMode();
            filters = pChooser->nameFilters();
            strSelectedFilter = pChooser->selectedNameFilter();
            strFolder = pChooser->directory().absolutePath();
        }
        qobject_cast<QDialog*>(pWidget)->reject();
    });
    QTest::keyClick(&dlg, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(RunScript(script));
    QCOMPARE(mode, QFileDialog::ExistingFile);
    QCOMPARE(filters, QStringList({QStringLiteral("Report exports (*.xml)"), QStringLiteral("All files (*)")}));
    QCOMPARE(strSelectedFilter, QStringLiteral("Report exports (*.xml)"));
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QDir(strFolder).canonicalPath(), QDir(strDocuments).canonicalPath());
}

TARVEX_GUI_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
