#pragma once
// What screen readers say for each control of the two windows: a name where
// the control shows no text of its own, and a description of what it does.

#include <QString>

class QCalendarWidget;
class QDialog;
class QLabel;
class QPushButton;

namespace tarvex {

// The main window and its drop area, the label: how a report is given.
void DescribeMainWindow(QDialog& window, QLabel& dropArea);

// The date dialog: its buttons, the calendar with the parts Qt builds into
// it (month buttons, the table of days, the year), and the label named as
// the calendar's.
void DescribeDateDialog(QDialog& dialog, QPushButton& ok, QPushButton& cancel, QCalendarWidget& calendar,
                        QLabel& label);

}  // namespace tarvex
