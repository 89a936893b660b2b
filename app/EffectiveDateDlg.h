#pragma once
// The effective date dialog: the user picks the day from which the prices of
// an XML price document apply. A Sunday or a Friday is accepted; the texts
// name only Sunday, as the users know them.

#include <QDialog>
#include <QString>
#include <optional>

#include "run/EffectiveDate.h"

class QCalendarWidget;
class QPushButton;

namespace tarvex {

class CEffectiveDate : public QDialog {
    Q_OBJECT

public:
    explicit CEffectiveDate(QWidget* pParent = nullptr);
    ~CEffectiveDate() override;

    // Runs the dialog modally: 1 (IDOK) once a day was accepted, 0 when cancelled.
    int DoModal();

    // The accepted day as "MM/DD/YYYY"; empty until OK accepts one.
    QString m_strEffectiveDate;
    // The same day as the calendar gave it, for the run; none until OK accepts one.
    std::optional<CalendarDate> m_acceptedDate;
    QCalendarWidget* m_ctlCalendar = nullptr;

    // OK and Enter: the acceptance rule. A refused day keeps the dialog open.
    void OnBnClickedOk();
    // Cancel, Esc and the close box: ends with 0.
    void OnBnClickedCancel();

    // Every way the dialog system ends a dialog leads to the handlers above.
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // The fixed frame of the layout, capped to the screen the dialog opens on.
    void FitOnScreen(const QSize& sizeClient, QWidget* pParent);

    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};

}  // namespace tarvex
