#pragma once
// Helpers for the GUI tests: a scripted user who answers the modal boxes and
// dialogs as they open, drops delivered the way the window system delivers
// them, and a temporary home whose desktop the program writes to.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;
class QWidget;

namespace tarvex::test {

// What a message box showed.
struct ShownMessage {
    QString strText;
    QString strDetails;  // behind "Show Details...", when the box has them
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString strTitle;
    QWidget* pOwner = nullptr;  // compare only; it may be gone by now
    QString strOwnerClass;
};

// Answers modal windows in order as they appear (found with
// QApplication::activeModalWidget(), never by waiting a fixed time). Each step
// runs once, on the next new modal window, from its own queued call so that a
// step may itself open further modal windows, and must end the window it was
// given. A modal window that no step is left for, or that its step left open,
// is recorded and closed, so a wrong turn fails the test instead of hanging it.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& Then(Step step);
    // A message box: records what it shows into *pShown, then presses OK.
    ModalScript& ThenAcknowledge(ShownMessage* pShown);

    // Leaves the program's main window alone: run by DoModal, it is the active
    // modal widget until something opens over it, and a poll may come first.
    ModalScript& PassOverMainWindow() {
        m_bPassOverMainWindow = true;
        return *this;
    }

    // Stops answering; later scripts of the same test get the windows to themselves.
    void Stop() { m_timer.stop(); }

    bool Finished() const { return m_nNext == m_steps.size() && m_nRunning == 0; }
    std::size_t StepsRun() const { return m_nNext; }
    const QStringList& Unexpected() const { return m_unexpected; }

private:
    void Poll();

    QTimer m_timer;
    std::vector<Step> m_steps;
    std::size_t m_nNext = 0;
    int m_nRunning = 0;
    bool m_bPassOverMainWindow = false;
    std::vector<QPointer<QWidget>> m_seen;
    QStringList m_unexpected;
};

// Delivers a drag of the given local files to the top-level window of
// pTarget, at pTarget's centre, as the platform does: enter, move, drop.
// Returns whether the drop was taken; *pAction receives its drop action.
bool DropFiles(QWidget* pTarget, const QStringList& files, Qt::DropAction* pAction = nullptr);
// The same with the given URLs (for drags that carry no local files).
bool DropUrls(QWidget* pTarget, const QStringList& urls, Qt::DropAction* pAction = nullptr);
// A drop of the given files handed to pWindow itself, with no drag before
// it, as a platform may drop whatever the window answered to the drag.
// Returns whether the window took it.
bool DropStraightOn(QWidget* pWindow, const QStringList& files);

// Points the desktop folder at a temporary home: sets HOME and
// XDG_CONFIG_HOME, writes user-dirs.dirs and makes the Desktop folder. Call
// before the QApplication is made. Also picks the headless platform unless
// one is set.
std::unique_ptr<QTemporaryDir> MakeTemporaryHome();
QString DesktopPath();
// True when the program's desktop folder is the temporary one; tests that
// write price files skip otherwise, so they never touch a real desktop.
bool DesktopIsTemporary();
QString ReportsPath();
// Empties the desktop and the reports folder.
void ClearTemporaryHome();
// Entries of a folder, sorted.
QStringList FolderEntries(const QString& strPath);
// Writes a report with one section holding the given (cusprdnum1, num11) rows.
QString WriteReport(const QString& strName, const std::vector<std::pair<QString, QString>>& rows);
QByteArray ReadBytes(const QString& strPath);

}  // namespace tarvex::test

// A test main that sets the temporary home up before QApplication exists.
#define TARVEX_GUI_TEST_MAIN(TestClass)                       \
    int main(int argc, char** argv) {                         \
        const auto pHome = tarvex::test::MakeTemporaryHome(); \
        if (!pHome) return 2;                                 \
        QApplication app(argc, argv);                         \
        TestClass test;                                       \
        return QTest::qExec(&test, argc, argv);               \
    }
