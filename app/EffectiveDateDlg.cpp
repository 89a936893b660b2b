#include "EffectiveDateDlg.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDate>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include "AccessibleTexts.h"
#include "DialogTemplates.h"
#include "DialogUnits.h"
#include "MessageBox.h"
#include "run/EffectiveDate.h"
#include "run/Messages.h"

namespace tarvex {

CEffectiveDate::CEffectiveDate(QWidget* pParent) : QDialog(pParent) {
    using namespace templates;
    setObjectName(QStringLiteral("IDD_EFFECTIVE_DATE"));
    setWindowTitle(QString::fromLatin1(kDateCaption));
    const DialogBaseUnits units = DialogBaseUnitsOf(font());

    // Created in tab order: OK, Cancel, the calendar; the label takes no focus.
    m_pOk = new QPushButton(QString::fromLatin1(kDateOkText), this);
    m_pOk->setObjectName(QStringLiteral("IDOK"));
    m_pOk->setGeometry(MapDialogRect(kDateOk, units));
    m_pOk->setDefault(true);

    m_pCancel = new QPushButton(QString::fromLatin1(kDateCancelText), this);
    m_pCancel->setObjectName(QStringLiteral("IDCANCEL"));
    m_pCancel->setGeometry(MapDialogRect(kDateCancel, units));
    m_pCancel->setAutoDefault(false);

    m_ctlCalendar = new QCalendarWidget(this);
    m_ctlCalendar->setObjectName(QStringLiteral("IDC_CALENDAR"));
    m_ctlCalendar->setGeometry(MapDialogRect(kDateCalendar, units));
    m_ctlCalendar->setSelectionMode(QCalendarWidget::SingleSelection);
    m_ctlCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_ctlCalendar->setFirstDayOfWeek(Qt::Sunday);
    // The date text has room for four-digit years only.
    m_ctlCalendar->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    m_ctlCalendar->setSelectedDate(QDate::currentDate());
    // The calendar's grid eats Enter; in a dialog Enter means the default button.
    if (auto* pGrid = m_ctlCalendar->findChild<QAbstractItemView*>()) pGrid->installEventFilter(this);

    const QSize sizeClient = MapDialogRect(kDateDialog, units).size();
    auto* pLabel = new QLabel(QString::fromLatin1(kDateLabelText), this);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pLabel->setGeometry(FitTextWidth(MapDialogRect(kDateLabel, units),
                                     pLabel->fontMetrics().horizontalAdvance(pLabel->text()), sizeClient.width()));
    DescribeDateDialog(*this, *m_pOk, *m_pCancel, *m_ctlCalendar, *pLabel);

    // A fixed frame: the layout is in dialog units, not in a layout manager.
    FitOnScreen(sizeClient, pParent);

    connect(m_pOk, &QPushButton::clicked, this, &CEffectiveDate::OnBnClickedOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CEffectiveDate::OnBnClickedCancel);
    m_pOk->setFocus(Qt::OtherFocusReason);
}

CEffectiveDate::~CEffectiveDate() = default;

void CEffectiveDate::FitOnScreen(const QSize& sizeClient, QWidget* pParent) {
    const QScreen* pScreen = pParent != nullptr ? pParent->screen() : QGuiApplication::primaryScreen();
    if (pScreen == nullptr) {
        setFixedSize(sizeClient);
        return;
    }
    // Dialog units grow with the font: at large fonts the layout can outgrow
    // the screen. Then the frame is capped to the screen, less room for the
    // title bar, and the controls scroll inside it at their full size, so the
    // calendar stays whole and every control can be reached.
    const int nTitle = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QSize sizeRoom = pScreen->availableGeometry().size() - QSize(0, nTitle);
    const QSize sizeFrame =
        CapToRoom(sizeClient, sizeRoom, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    if (sizeFrame == sizeClient) {
        setFixedSize(sizeClient);
        return;
    }
    auto* pArea = new QScrollArea(this);
    pArea->setObjectName(QStringLiteral("IDD_EFFECTIVE_DATE_SCROLL"));
    pArea->setFrameShape(QFrame::NoFrame);
    auto* pContent = new QWidget;
    pContent->setFixedSize(sizeClient);
    // In template order, so the tab order stays OK, Cancel, the calendar.
    QWidget* pLabel = findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* pControl : {static_cast<QWidget*>(m_pOk), static_cast<QWidget*>(m_pCancel),
                              static_cast<QWidget*>(m_ctlCalendar), pLabel}) {
        pControl->setParent(pContent);
        pControl->show();  // a new parent hides a widget
    }
    pArea->setWidget(pContent);
    pArea->setGeometry(QRect(QPoint(0, 0), sizeFrame));
    setFixedSize(sizeFrame);
    // Opens on the calendar whole, once the view has its size.
    QMetaObject::invokeMethod(
        pArea, [pArea, pCalendar = m_ctlCalendar] { pArea->ensureWidgetVisible(pCalendar, 0, 0); },
        Qt::QueuedConnection);
}

int CEffectiveDate::DoModal() { return exec(); }

void CEffectiveDate::OnBnClickedOk() {
    const QDate selected = m_ctlCalendar->selectedDate();
    const CalendarDate date{selected.year(), selected.month(), selected.day()};
    const EffectiveDateCheck check = CheckEffectiveDate(date);
    if (!check) {
        AfxMessageBox(MakeMessage(check.Description()), this);
        return;
    }
    m_strEffectiveDate = QString::fromStdString(check.strDate);
    m_acceptedDate = date;
    QDialog::done(templates::kEndOk);
}

void CEffectiveDate::OnBnClickedCancel() {
    // 0, not IDCANCEL: the caller reads 0 as "no date given".
    QDialog::done(0);
}

bool CEffectiveDate::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) {
            OnBnClickedOk();
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void CEffectiveDate::accept() { OnBnClickedOk(); }

void CEffectiveDate::reject() { OnBnClickedCancel(); }

}  // namespace tarvex
