#include "GuiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include "DesktopFolder.h"
#include "TarvexDlg.h"
#include "TestSupport.h"

namespace tarvex::test {

namespace {

// Only the path is kept: the folder goes when the caller's QTemporaryDir does. While this is
// empty, the helpers' paths are relative to the working directory.
QString g_strHome;

QString Describe(QWidget* pWidget) {
    QString strText = QString::fromLatin1(pWidget->metaObject()->className()) + QLatin1String(" \"") +
                      pWidget->windowTitle() + QLatin1Char('"');
    if (auto* pBox = qobject_cast<QMessageBox*>(pWidget)) strText += QLatin1String(": ") + pBox->text();
    return strText;
}

void Dismiss(QWidget* pWidget) {
    if (auto* pDialog = qobject_cast<QDialog*>(pWidget))
        pDialog->reject();
    else
        pWidget->close();
}

}  // namespace

ModalScript::ModalScript() {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
}

ModalScript::~ModalScript() = default;

ModalScript& ModalScript::Then(Step step) {
    m_steps.push_back(std::move(step));
    return *this;
}

// pShown must outlive the step. Everything is copied before the click, which ends the box and may
// let its owner destroy it.
ModalScript& ModalScript::ThenAcknowledge(ShownMessage* pShown) {
    return Then([pShown](QWidget* pWidget) {
        auto* pBox = qobject_cast<QMessageBox*>(pWidget);
        if (pBox == nullptr) {
            pShown->strText = QLatin1String("(not a message box) ") + Describe(pWidget);
            Dismiss(pWidget);
            return;
        }
        pShown->strText = pBox->text();
        pShown->strDetails = pBox->detailedText();
        pShown->icon = pBox->icon();
        pShown->strTitle = pBox->windowTitle();
        pShown->pOwner = pBox->parentWidget();
        if (pShown->pOwner) pShown->strOwnerClass = QString::fromLatin1(pShown->pOwner->metaObject()->className());
        pBox->button(QMessageBox::Ok)->click();
    });
}

// Steps go to windows in order of appearance, one each. A window not yet visible is not marked as
// seen, so a later poll can pick it up.
void ModalScript::Poll() {
    QWidget* pModal = QApplication::activeModalWidget();
    if (pModal == nullptr || !pModal->isVisible()) return;
    if (m_bPassOverMainWindow && qobject_cast<CTarvexDlg*>(pModal) != nullptr) return;
    // A QPointer turns null when its window is destroyed, so a new window at the same address is
    // not taken for the old one.
    for (const QPointer<QWidget>& pSeen : m_seen)
        if (pSeen == pModal) return;
    m_seen.emplace_back(pModal);

    const QPointer<QWidget> pGuard(pModal);
    if (m_nNext == m_steps.size()) {
        m_unexpected << Describe(pModal);
        QTimer::singleShot(0, &m_timer, [pGuard] {
            if (pGuard) Dismiss(pGuard);
        });
        return;
    }
    // Queued, so this poll returns first: the step may open modal windows of
    // its own, which later polls must be free to answer.
    Step step = m_steps[m_nNext++];
    // Counts steps queued or running: if one step opens a box that the next one answers, this
    // reaches 2.
    ++m_nRunning;
    // With m_timer as context, a step still queued when the timer is destroyed is dropped and
    // cannot start with a dead this.
    QTimer::singleShot(0, &m_timer, [this, step, pGuard] {
        if (pGuard) step(pGuard);
        // Every step ends the window it was given; one that failed half-way
        // must not leave the test waiting forever.
        if (pGuard && pGuard->isVisible()) {
            m_unexpected << QLatin1String("left open by its step: ") + Describe(pGuard);
            Dismiss(pGuard);
        }
        --m_nRunning;
    });
}

namespace {

// Events go to the QWindow, not to the widget, so Qt itself finds the widget under pos, as in a
// real drag. Without a window handle the result is false and pAction stays untouched.
bool DeliverDrag(QWidget* pTarget, const QList<QUrl>& urls, Qt::DropAction* pAction) {
    QWidget* pWindow = pTarget->window();
    QWindow* pHandle = pWindow->windowHandle();
    if (pHandle == nullptr) return false;
    const QPoint pos = pTarget->mapTo(pWindow, pTarget->rect().center());
    QMimeData data;
    data.setUrls(urls);
    // A file manager offers every action and proposes a move.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pHandle, &enter);
    QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pHandle, &move);
    // Some platforms drop whatever the target said; the window must refuse by itself.
    QDropEvent drop(QPointF(pos), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pHandle, &drop);
    if (pAction) *pAction = drop.dropAction();
    return drop.isAccepted();
}

}  // namespace

bool DropFiles(QWidget* pTarget, const QStringList& files, Qt::DropAction* pAction) {
    QList<QUrl> urls;
    // fromLocalFile keeps a name such as "a#1.xml" whole; the QUrl parser used in DropUrls would
    // split off "1.xml" as a fragment.
    for (const QString& strFile : files) urls << QUrl::fromLocalFile(strFile);
    return DeliverDrag(pTarget, urls, pAction);
}

bool DropUrls(QWidget* pTarget, const QStringList& urls, Qt::DropAction* pAction) {
    QList<QUrl> list;
    for (const QString& strUrl : urls) list << QUrl(strUrl);
    return DeliverDrag(pTarget, list, pAction);
}

bool DropStraightOn(QWidget* pWindow, const QStringList& files) {
    QList<QUrl> urls;
    for (const QString& strFile : files) urls << QUrl::fromLocalFile(strFile);
    QMimeData data;
    data.setUrls(urls);
    QDropEvent drop(QPointF(pWindow->rect().center()), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    drop.ignore();
    // Past QApplication's delivery, which drops it for a window with no drag over it.
    static_cast<QObject*>(pWindow)->event(&drop);
    return drop.isAccepted();
}

std::unique_ptr<QTemporaryDir> MakeTemporaryHome() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::filesystem::path pattern = TestRoot() / "tarvex-gui-XXXXXX";
    auto pHome = std::make_unique<QTemporaryDir>(QString::fromStdString(pattern.string()));
    if (!pHome->isValid()) return nullptr;
    g_strHome = pHome->path();
    const QDir home(g_strHome);
    if (!home.mkpath(QStringLiteral("config")) || !home.mkpath(QStringLiteral("Desktop")) ||
        !home.mkpath(QStringLiteral("reports")))
        return nullptr;
    QFile dirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
    if (!dirs.open(QIODevice::WriteOnly)) return nullptr;
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    dirs.close();
    qputenv("HOME", QFile::encodeName(g_strHome));
    // The folder is "config", not ".config", so without this variable the lookup would miss the
    // user-dirs.dirs written above.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    return pHome;
}

QString DesktopPath() { return QDir(g_strHome).filePath(QStringLiteral("Desktop")); }

QString ReportsPath() { return QDir(g_strHome).filePath(QStringLiteral("reports")); }

// True only when the program's own lookup lands in the temporary home. Canonical paths let a root
// reached through a symbolic link still match.
bool DesktopIsTemporary() {
    const DesktopFolderLookup desktop = FindDesktopFolder();
    return !g_strHome.isEmpty() && desktop &&
           QDir(QString::fromStdString(desktop.Folder().string())).canonicalPath() ==
               QDir(DesktopPath()).canonicalPath();
}

void ClearTemporaryHome() {
    // The config folder stays, so the desktop lookup still finds its entry afterwards.
    for (const QString& strFolder : {DesktopPath(), ReportsPath()}) {
        QDir folder(strFolder);
        folder.removeRecursively();
        folder.mkpath(QStringLiteral("."));
    }
}

QStringList FolderEntries(const QString& strPath) {
    return QDir(strPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Each row becomes two objects, amount first: {"X1", "5.00"} gives num11 with 5.00, then
// cusprdnum1 with X1. The result is empty if the file cannot be opened.
QString WriteReport(const QString& strName, const std::vector<std::pair<QString, QString>>& rows) {
    std::string strObjects;
    for (const auto& [strItemCode, strAmount] : rows)
        strObjects +=
            ReportObject("num11", strAmount.toStdString()) + ReportObject("cusprdnum1", strItemCode.toStdString());
    const QString strPath = QDir(ReportsPath()).filePath(strName);
    // strName may hold folders: "a006/r.xml" needs reports/a006 to exist before the open.
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(QByteArray::fromStdString(ReportWithObjects(strObjects)));
    return strPath;
}

// An unreadable file and an empty one both give an empty array.
QByteArray ReadBytes(const QString& strPath) {
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace tarvex::test
