#include "RunFeedback.h"

#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "DialogTemplates.h"
#include "DialogUnits.h"

namespace tarvex {

namespace {
constexpr int kBarScale = 1000;  // tenths of a percent: a large report still moves the bar
}

void RunFeedback::Begin() {
    Hide();
    m_bStopAsked = false;
}

void RunFeedback::MakeControls() {
    const DialogBaseUnits units = DialogBaseUnitsOf(m_window.font());
    m_pBar = new QProgressBar(&m_window);
    m_pBar->setObjectName(QStringLiteral("IDC_RUN_PROGRESS"));
    m_pBar->setAccessibleName(QStringLiteral("Report read"));
    m_pBar->setRange(0, kBarScale);
    m_pBar->setGeometry(MapDialogRect(templates::kMainProgress, units));
    m_pCancel = new QPushButton(QString::fromLatin1(templates::kMainCancelRunText), &m_window);
    m_pCancel->setObjectName(QStringLiteral("IDC_CANCEL_RUN"));
    // Enter must not stop a run by chance; Space on the button and a click do.
    m_pCancel->setAutoDefault(false);
    m_pCancel->setGeometry(MapDialogRect(templates::kMainCancelRun, units));
    QObject::connect(m_pCancel, &QPushButton::clicked, m_pCancel, [this] { AskStop(); });
}

void RunFeedback::Show(const ConversionProgress& progress) {
    if (progress.working >= kBusyCursorAfter && !m_bBusyCursor) {
        // The busy arrow, not the hourglass: the window still takes Cancel.
        m_window.setCursor(Qt::BusyCursor);
        m_bBusyCursor = true;
    }
    if (progress.working < kProgressShownAfter) return;
    if (!m_pBar) MakeControls();
    m_pBar->setValue(progress.PartRead(kBarScale));
    if (!m_pBar->isVisible()) {
        m_pBar->show();
        m_pCancel->show();
        m_pCancel->setFocus();
    }
}

void RunFeedback::Hide() {
    if (m_bBusyCursor) m_window.unsetCursor();
    m_bBusyCursor = false;
    if (!m_pBar) return;
    m_pBar->hide();
    m_pCancel->hide();
    m_pBar->reset();
}

}  // namespace tarvex
