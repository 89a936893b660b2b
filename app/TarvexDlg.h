#pragma once
// The main window: a small fixed dialog that takes one dropped report file
// and hands its path to the conversion run.
//
// How a drop travels: dropEvent accepts the files and, once the drag source
// has been let go, OnDropFiles hands them to the core (HandleDroppedFiles),
// which applies the one-file rule and runs the whole conversion. The core
// talks back only through QtConversionPlatform:
// message boxes, the effective date dialog, the desktop folder, and OnOK to
// end this window, which ends the program.

#include <QDialog>
#include <QIcon>
#include <filesystem>
#include <vector>

#include "QtConversionPlatform.h"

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
    bool m_bDropPending = false;  // accepted, not yet handed to OnDropFiles
    bool m_bInDrop = false;       // OnDropFiles is running
};

// The application's icon, all sizes of icon group IDR_MAINFRAME.
QIcon LoadMainIcon();

}  // namespace tarvex
