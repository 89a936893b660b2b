#include "TarvexDlg.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>
#include <optional>

#include "AccessibleTexts.h"
#include "DesktopFolder.h"
#include "DialogTemplates.h"
#include "DialogUnits.h"
#include "MessageBox.h"
#include "files/TemporaryFileCleanup.h"
#include "run/HelpText.h"
#include "run/PriceConversion.h"
#include "run/ShownPath.h"

namespace tarvex {

namespace {

// Marks the window busy for one scope; restores the earlier state on every way out.
class BusyScope {
public:
    explicit BusyScope(bool& bBusy) : m_bBusy(bBusy), m_bWas(bBusy) { m_bBusy = true; }
    ~BusyScope() { m_bBusy = m_bWas; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_bBusy;
    bool m_bWas;
};

// A local file's path as the system names it: the URL's own bytes, not
// decoded as UTF-8, so a name that is no valid UTF-8 still opens.
std::filesystem::path LocalPathOf(const QUrl& url) {
    return std::filesystem::path(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

// A path from a Qt file chooser, in the system's form.
std::filesystem::path LocalPathOf(const QString& strFile) {
    return std::filesystem::path(QFile::encodeName(strFile).toStdString());
}

using PathList = std::vector<std::filesystem::path>;

// The local files of a drag; none when it carries anything else.
std::optional<PathList> DraggedFiles(const QMimeData* pData) {
    if (pData == nullptr || !pData->hasUrls()) return std::nullopt;
    PathList files;
    for (const QUrl& url : pData->urls()) {
        if (!url.isLocalFile()) return std::nullopt;
        files.push_back(LocalPathOf(url));
    }
    if (files.empty()) return std::nullopt;
    return files;
}

// Takes the drop as a copy or a link, never as a move: a source that was
// told "moved" may delete the user's report.
bool AcceptWithoutMoving(QDropEvent* pEvent) {
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (pEvent->possibleActions() & action) {
            pEvent->setDropAction(action);
            pEvent->accept();
            return true;
        }
    }
    pEvent->ignore();
    return false;
}

}  // namespace

QIcon LoadMainIcon() {
    QIcon icon;
    for (const int nSize : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/tarvex-%1-24bit.png").arg(nSize), QSize(nSize, nSize));
    return icon;
}

CTarvexDlg::CTarvexDlg(QWidget* pParent)
    // A title bar without close, minimise or maximise buttons; a window of
    // its own, so it has a taskbar entry.
    : QDialog(pParent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_icon(LoadMainIcon()),
      m_platform(*this),
      m_runFeedback(*this) {
    using namespace templates;
    setObjectName(QStringLiteral("IDD_MAIN_DIALOG"));
    setWindowTitle(QString::fromLatin1(kMainCaption));
    const DialogBaseUnits units = DialogBaseUnitsOf(font());

    const QSize sizeClient = MapDialogRect(kMainDialog, units).size();
    auto* pLabel = new QLabel(QString::fromLatin1(kMainLabelText), this);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pLabel->setGeometry(FitTextWidth(MapDialogRect(kMainLabel, units),
                                     pLabel->fontMetrics().horizontalAdvance(pLabel->text()), sizeClient.width()));
    DescribeMainWindow(*this, *pLabel);

    setFixedSize(sizeClient);

    new QShortcut(QKeySequence::Open, this, this, &CTarvexDlg::OnFileOpen);
    new QShortcut(QKeySequence::HelpContents, this, this, &CTarvexDlg::OnHelp);

    OnInitDialog();
}

CTarvexDlg::~CTarvexDlg() = default;

bool CTarvexDlg::OnInitDialog() {
    setWindowIcon(m_icon);
    // Drops on the label reach the window too: the label takes none itself.
    setAcceptDrops(true);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        move(ToQPoint(gui::CentredOrigin(FromQSize(size()), FromQRect(pScreen->availableGeometry()))));
    return true;
}

int CTarvexDlg::DoModal() { return exec(); }

void CTarvexDlg::OnOK() { QDialog::done(templates::kEndOk); }

void CTarvexDlg::OnCancel() { QDialog::done(templates::kEndCancel); }

void CTarvexDlg::accept() { OnOK(); }

// A close asked for while a run goes on (the window system's close) stops the run instead.
void CTarvexDlg::reject() {
    if (m_bInDrop) {
        m_runFeedback.AskStop();
        return;
    }
    OnCancel();
}

bool CTarvexDlg::TakesDrops() const {
    if (m_bDropPending || m_bInDrop || !isEnabled()) return false;
    const QWidget* pModal = QApplication::activeModalWidget();
    return pModal == nullptr || pModal == this;
}

void CTarvexDlg::OnDropFiles(const std::vector<std::filesystem::path>& files) {
    const BusyScope busy(m_bInDrop);
    m_runFeedback.Begin();
    // The run has told its outcome through the platform.
    static_cast<void>(HandleDroppedFiles(files, m_platform, m_seams));
    // The window goes on: a signal held while the price file took its place
    // ends the program now, and the next run is interrupted as the first.
    EndHeldInterruptions();
    m_runFeedback.Hide();
}

ProgressAnswer CTarvexDlg::OnRunProgress(const ConversionProgress& progress) {
    m_runFeedback.Show(progress);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return m_runFeedback.StopAsked() ? ProgressAnswer::Stop : ProgressAnswer::Continue;
}

void CTarvexDlg::OnFileOpen() {
    if (!TakesDrops()) return;
    QString strChosen;
    {
        // A native file chooser may not count as a Qt modal window.
        const BusyScope busy(m_bInDrop);
        // One file, as a drop takes; reports are usually saved among the documents.
        strChosen = QFileDialog::getOpenFileName(this, tr("Choose the Report File"),
                                                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                                 tr("Report exports (*.xml);;All files (*)"));
    }
    if (strChosen.isEmpty()) return;  // the chooser was cancelled
    OnDropFiles(PathList{LocalPathOf(strChosen)});
}

void CTarvexDlg::OnHelp() {
    if (m_bInDrop) return;  // its box would hold the run still until it is dismissed
    const DesktopFolderLookup desktop = FindDesktopFolder();
    const std::string strDesktop = desktop ? ShownPath(desktop.Folder()) : std::string();
    AfxMessageBox(FromCoreText(DesktopHelpText(strDesktop)), MessageIcon::Information, this);
}

// Entering is the first move: the same answer.
void CTarvexDlg::dragEnterEvent(QDragEnterEvent* pEvent) { dragMoveEvent(pEvent); }

void CTarvexDlg::dragMoveEvent(QDragMoveEvent* pEvent) {
    if (TakesDrops() && DraggedFiles(pEvent->mimeData()))
        AcceptWithoutMoving(pEvent);
    else
        pEvent->ignore();
}

void CTarvexDlg::dropEvent(QDropEvent* pEvent) {
    const std::optional<PathList> files = DraggedFiles(pEvent->mimeData());
    if (!files || !TakesDrops() || !AcceptWithoutMoving(pEvent)) {
        pEvent->ignore();
        return;
    }
    // The drag source waits until this handler returns; let it go before the
    // run puts up its message boxes.
    m_bDropPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, list = *files] {
            m_bDropPending = false;
            OnDropFiles(list);
        },
        Qt::QueuedConnection);
}

void CTarvexDlg::keyPressEvent(QKeyEvent* pEvent) {
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & ~Qt::KeypadModifier;
    if (m_bInDrop) {
        // A run goes on: Esc stops it; nothing else of the window's keys applies.
        if (modifiers == Qt::NoModifier && pEvent->key() == Qt::Key_Escape) m_runFeedback.AskStop();
        pEvent->accept();
        return;
    }
    if (modifiers == Qt::NoModifier) {
        switch (pEvent->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                OnOK();
                return;
            case Qt::Key_Escape:
                OnCancel();
                return;
            default:
                break;
        }
    }
    QDialog::keyPressEvent(pEvent);
}

void CTarvexDlg::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) {
        OnFileOpen();
        return;
    }
    QDialog::mouseDoubleClickEvent(pEvent);
}

void CTarvexDlg::paintEvent(QPaintEvent* pEvent) {
    // Most window systems draw a minimised window themselves; where one asks
    // the program, it gets the icon centred in the client area.
    if (!isMinimized()) {
        QDialog::paintEvent(pEvent);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int nIcon = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    const QSize sizeIcon(nIcon, nIcon);
    m_icon.paint(&painter, QRect(ToQPoint(gui::MinimisedIconOrigin(FromQSize(size()), FromQSize(sizeIcon))), sizeIcon));
}

}  // namespace tarvex
