#pragma once
// The main window: a small fixed dialog that takes one dropped report file
// and hands its path to the conversion run.
//
// How a drop travels: dropEvent accepts the files and, once the drag source
// has been let go, OnDropFiles hands them to the core (HandleDroppedFiles),
// which applies the one-file rule and runs the whole conversion. The core
// talks back only through QtConversionPlatform:
// message boxes, the effective date dialog, the desktop folder, OnOK to
// end this window, which ends the program, and the run's progress.
//
// A long run stays on this thread, as every run does: OnRunProgress, which
// the core calls every few milliseconds, shows the progress and handles the
// window's pending events before the run reads on, as the date dialog's
// nested loop does. So the window repaints and takes Cancel and Esc while
// the run goes on; a second drop, Ctrl+O and a double-click are refused
// meanwhile (TakesDrops), and Enter is not taken. A worker thread would give
// the window no more than this, and the run's platform calls (message boxes,
// the date dialog) would have to come back to this thread one by one.

#include <QDialog>
#include <QIcon>
#include <filesystem>
#include <vector>

#include "QtConversionPlatform.h"
#include "RunFeedback.h"
#include "run/PriceConversion.h"

namespace tarvex {

class CTarvexDlg : public QDialog {
    Q_OBJECT

public:
    explicit CTarvexDlg(QWidget* pParent = nullptr);
    ~CTarvexDlg() override;

    // Runs the window modally; IDOK after a finished conversion or Enter,
    // IDCANCEL after Esc.
    int DoModal();

    // The dialog's OK and cancel commands: end the window with IDOK or IDCANCEL.
    void OnOK();
    void OnCancel();

    // Drops and files chosen with Ctrl+O, handed to the core.
    void OnDropFiles(const std::vector<std::filesystem::path>& files);
    // Ctrl+O and a double-click: choose the report file instead of dragging it.
    void OnFileOpen();
    // F1: how to use the tool and where the price file goes.
    void OnHelp();

    // True while the window can take a drop: no drop is being handled and no
    // message box or dialog of the program is up.
    bool TakesDrops() const;

    // The core's progress: shown, then the window's pending events handled;
    // Stop once the user asked for it.
    ProgressAnswer OnRunProgress(const ConversionProgress& progress);
    // The progress taken away before a message or the date dialog shows.
    void HideRunProgress() { m_runFeedback.Hide(); }

    // What runs read and write through (tests read a report slowly).
    void SetConversionSeams(ConversionSeams seams) { m_seams = std::move(seams); }

    void accept() override;
    void reject() override;

protected:
    bool OnInitDialog();

    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QIcon m_icon;
    QtConversionPlatform m_platform;
    RunFeedback m_runFeedback;
    ConversionSeams m_seams;
    bool m_bDropPending = false;  // accepted, not yet handed to OnDropFiles
    bool m_bInDrop = false;       // OnDropFiles is running
};

// The application's icon, all sizes of icon group IDR_MAINFRAME.
QIcon LoadMainIcon();

}  // namespace tarvex
