#include "AccessibleTexts.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace tarvex {

namespace {

QString Text(const char* pszText) { return QCoreApplication::translate("Tarvex", pszText); }

// A part of the calendar by the object name Qt gives it; absent in another
// Qt, which then names its parts itself.
template <typename Widget>
void DescribePart(QCalendarWidget& calendar, const char* pszObjectName, const QString& strName,
                  const QString& strDescription) {
    Widget* pPart = calendar.findChild<Widget*>(QString::fromLatin1(pszObjectName));
    if (pPart == nullptr) return;
    if (!strName.isEmpty()) pPart->setAccessibleName(strName);
    pPart->setAccessibleDescription(strDescription);
}

}  // namespace

void DescribeMainWindow(QDialog& window, QLabel& dropArea) {
    const QString strHow = Text(
        "Drop the report file exported from KVT here, or press Ctrl+O or double-click to choose it. "
        "F1 tells where the price file is written.");
    window.setAccessibleDescription(Text("Turns one exported price report into its price file on the desktop. ") +
                                    strHow);
    // The drop area takes the focus, so that a screen reader lands on it and
    // reads how to give a report; its name is the text it shows.
    dropArea.setFocusPolicy(Qt::StrongFocus);
    dropArea.setAccessibleDescription(strHow);
}

void DescribeDateDialog(QDialog& dialog, QPushButton& ok, QPushButton& cancel, QCalendarWidget& calendar,
                        QLabel& label) {
    dialog.setAccessibleDescription(Text("Pick the date from which the prices of the price file apply."));
    ok.setAccessibleDescription(Text("Accept the selected day as the effective date: a Sunday or a Friday."));
    cancel.setAccessibleDescription(Text("Close without a date: no price file is written."));

    label.setBuddy(&calendar);
    label.setAccessibleDescription(Text("Names the calendar, in which the effective date is picked."));
    calendar.setAccessibleName(Text("Effective date"));
    calendar.setAccessibleDescription(
        Text("The day from which the prices apply, a Sunday or a Friday. The arrow keys move the day, "
             "Page Up and Page Down the month; Enter accepts it."));
    DescribePart<QToolButton>(calendar, "qt_calendar_prevmonth", Text("Previous month"),
                              Text("Shows the month before."));
    DescribePart<QToolButton>(calendar, "qt_calendar_nextmonth", Text("Next month"), Text("Shows the month after."));
    DescribePart<QToolButton>(calendar, "qt_calendar_monthbutton", QString(), Text("Chooses the month shown."));
    DescribePart<QToolButton>(calendar, "qt_calendar_yearbutton", QString(), Text("Changes the year shown."));
    DescribePart<QSpinBox>(calendar, "qt_calendar_yearedit", Text("Year"), Text("The year shown."));
    DescribePart<QAbstractItemView>(calendar, "qt_calendar_calendarview", Text("Days of the month"),
                                    Text("The selected day is the effective date."));
}

}  // namespace tarvex
