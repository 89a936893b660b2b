// The effective date dialog on its own: its layout, the Sunday-or-Friday
// rule and every way of cancelling it.

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "DialogTemplates.h"
#include "DialogUnits.h"
#include "EffectiveDateDlg.h"
#include "GuiTestSupport.h"

using tarvex::CEffectiveDate;
using tarvex::test::ModalScript;
using tarvex::test::ShownMessage;
namespace templates = tarvex::templates;

namespace {

// Drives the effective date dialog through its own controls, found by object name, and checks what
// it leaves behind. DoModal blocks, so a test first queues its steps in a ModalScript, which runs
// them from inside that call. When OK refuses a day, a message box opens within click(), and the
// next step answers it while the first is still waiting. The first step then goes on and must end
// the dialog itself. Only after DoModal returns are the result code, the date string and the
// accepted date compared.
QPushButton* Button(QWidget* pDialog, const char* pszName) {
    return pDialog->findChild<QPushButton*>(QString::fromLatin1(pszName));
}

// Picks the date and presses OK, in the dialog that the script found.
ModalScript::Step PickAndPressOk(QDate date) {
    // The date is captured by value because the step may run long after this function has
    // returned.
    return [date](QWidget* pWidget) {
        auto* pDlg = qobject_cast<CEffectiveDate*>(pWidget);
        // Inside a step QVERIFY leaves only the lambda, not the test. The dialog then stays open,
        // and the script records and closes it.
        QVERIFY(pDlg);
        pDlg->m_ctlCalendar->setSelectedDate(date);
        Button(pDlg, "IDOK")->click();
    };
}

ModalScript::Step PressCancel() {
    return [](QWidget* pWidget) { Button(pWidget, "IDCANCEL")->click(); };
}

// Compared word for word. The text speaks of Sunday alone, though the rule also takes Fridays.
const QString kNotSunday = QStringLiteral("The effective date must be a Sunday.");

}  // namespace

class TestEffectiveDateDlg : public QObject {
    Q_OBJECT

private slots:
    void followsTheTemplate();
    void calendarOpensOnTodayWithOkFocused();
    void acceptsSundayAndFridayOnly_data();
    void acceptsSundayAndFridayOnly();
    void refusalKeepsTheDialogOpenUntilAnAcceptedDay();
    void okWithoutTouchingTheCalendarChecksToday();
    void enterInTheCalendarAppliesTheRule();
    void everyCancelEndsWithZero_data();
    void everyCancelEndsWithZero();
};

void TestEffectiveDateDlg::followsTheTemplate() {
    CEffectiveDate dlg;
    const tarvex::DialogBaseUnits units = tarvex::DialogBaseUnitsOf(dlg.font());
    // The template's numbers written out here, not read from the header the
    // dialog builds itself from: a wrong number or a swapped box shows.
    auto pixels = [&](int nX, int nY, int nWidth, int nHeight) {
        // Expected pixels follow the font the dialog really has, so the test does not depend on
        // one font size. The mapping itself is checked with fixed numbers in the dialog units
        // test.
        return tarvex::MapDialogRect(QRect(nX, nY, nWidth, nHeight), units);
    };
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Halvorn's Effective Price"));
    const QSize size = pixels(0, 0, 222, 208).size();
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dlg.minimumSize(), size);
    QCOMPARE(dlg.maximumSize(), size);

    QPushButton* pOk = Button(&dlg, "IDOK");
    QPushButton* pCancel = Button(&dlg, "IDCANCEL");
    QVERIFY(pOk && pCancel);
    QCOMPARE(pOk->text(), QStringLiteral("OK"));
    QCOMPARE(pCancel->text(), QStringLiteral("Cancel"));
    QVERIFY(pOk->isDefault());
    QVERIFY(!pCancel->isDefault());
    QCOMPARE(pOk->geometry(), pixels(165, 7, 50, 14));
    QCOMPARE(pCancel->geometry(), pixels(165, 24, 50, 14));
    QCOMPARE(dlg.m_ctlCalendar->geometry(), pixels(31, 70, 140, 100));

    auto* pLabel = dlg.findChild<QLabel*>();
    QVERIFY(pLabel);
    QCOMPARE(pLabel->text(), QStringLiteral("Select a Sunday for the Effective Date:"));
    // The label may be wider than its box when the font needs it, so position and height must
    // match exactly but the width is only a lower bound. The overlap check below limits how far it
    // may grow.
    const QRect labelBox = pixels(38, 52, 127, 8);
    QCOMPARE(pLabel->geometry().topLeft(), labelBox.topLeft());
    QCOMPARE(pLabel->height(), labelBox.height());
    QVERIFY(pLabel->width() >= labelBox.width());
    // Every control within the frame, and none over another.
    const QRect client(QPoint(0, 0), size);
    const QList<QWidget*> controls = {pOk, pCancel, dlg.m_ctlCalendar, pLabel};
    for (QWidget* pControl : controls) {
        QVERIFY2(client.contains(pControl->geometry()), qPrintable(pControl->objectName()));
        for (QWidget* pOther : controls)
            if (pOther != pControl) QVERIFY(!pControl->geometry().intersects(pOther->geometry()));
    }

    // Tab order is template order: OK, Cancel, then the calendar.
    QCOMPARE(pOk->nextInFocusChain(), static_cast<QWidget*>(pCancel));
    // The calendar is built of child widgets, so the next one in the chain may be the calendar or
    // something inside it.
    QVERIFY(pCancel->nextInFocusChain() == dlg.m_ctlCalendar ||
            dlg.m_ctlCalendar->isAncestorOf(pCancel->nextInFocusChain()));
    QVERIFY(dlg.m_strEffectiveDate.isEmpty());
}

// Today as the dialog saw it when it was made, bracketed so that a run across
// midnight takes either day.
bool IsTodayAround(QDate date, QDate before, QDate after) { return date == before || date == after; }

void TestEffectiveDateDlg::calendarOpensOnTodayWithOkFocused() {
    const QDate before = QDate::currentDate();
    CEffectiveDate dlg;
    const QDate after = QDate::currentDate();
    const QDate selected = dlg.m_ctlCalendar->selectedDate();
    QVERIFY2(IsTodayAround(selected, before, after), qPrintable(selected.toString()));
    QCOMPARE(dlg.m_ctlCalendar->selectionMode(), QCalendarWidget::SingleSelection);
    QCOMPARE(dlg.m_ctlCalendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    QCOMPARE(dlg.m_ctlCalendar->firstDayOfWeek(), Qt::Sunday);
    QCOMPARE(dlg.m_ctlCalendar->monthShown(), selected.month());
    dlg.show();
    // No widget has the application's focus until its window is active, so the focus check has to
    // wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Button(&dlg, "IDOK")));
}

void TestEffectiveDateDlg::acceptsSundayAndFridayOnly_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");  // empty: refused
    QTest::newRow("Friday 3 July 2009") << QDate(2009, 7, 3) << QStringLiteral("07/03/2009");
    QTest::newRow("Sunday 5 July 2009") << QDate(2009, 7, 5) << QStringLiteral("07/05/2009");
    QTest::newRow("Sunday 3 January 2010 is zero-padded") << QDate(2010, 1, 3) << QStringLiteral("01/03/2010");
    QTest::newRow("Sunday 31 December 2028") << QDate(2028, 12, 31) << QStringLiteral("12/31/2028");
    // The refused days lie right beside the accepted ones: Thursday and Saturday around Friday the
    // 3rd, Saturday and Monday around Sunday the 5th. A weekday number off by one would show.
    QTest::newRow("Monday 6 July 2009") << QDate(2009, 7, 6) << QString();
    QTest::newRow("Thursday 2 July 2009") << QDate(2009, 7, 2) << QString();
    QTest::newRow("Saturday 4 July 2009") << QDate(2009, 7, 4) << QString();
}

void TestEffectiveDateDlg::acceptsSundayAndFridayOnly() {
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    const bool bRefused = expected.isEmpty();
    CEffectiveDate dlg;
    ShownMessage refusal;
    bool bOpenAfterRefusal = false;
    // Declared after the dialog and the variables its step refers to, so it is destroyed before
    // them.
    ModalScript script;
    script.Then([&](QWidget* pWidget) {
        PickAndPressOk(date)(pWidget);  // returns once a refusal is dismissed
        if (!bRefused) return;
        // Noted here and checked after DoModal: a failing QVERIFY at this point would leave the
        // step before it presses Cancel.
        bOpenAfterRefusal =
            dlg.isVisible() && dlg.m_strEffectiveDate.isEmpty() && dlg.m_ctlCalendar->selectedDate() == date;
        PressCancel()(pWidget);
    });
    // Queued only when a refusal is due. A step left over would make Finished() false on the
    // accepted rows.
    if (bRefused) script.ThenAcknowledge(&refusal);

    const int nResult = dlg.DoModal();
    QVERIFY2(script.Unexpected().isEmpty(), qPrintable(script.Unexpected().join(u'\n')));
    QVERIFY(script.Finished());
    if (bRefused) {
        QCOMPARE(refusal.strText, kNotSunday);
        QCOMPARE(refusal.icon, QMessageBox::Critical);
        QCOMPARE(refusal.strTitle, QCoreApplication::applicationName());
        QCOMPARE(refusal.pOwner, static_cast<QWidget*>(&dlg));
        QVERIFY(bOpenAfterRefusal);
        QCOMPARE(nResult, 0);
        QVERIFY(dlg.m_strEffectiveDate.isEmpty());
        QVERIFY(!dlg.m_acceptedDate);
    } else {
        // An accepted day has already ended the dialog within the first step, so there was nothing
        // more to press.
        QCOMPARE(nResult, templates::kEndOk);
        QCOMPARE(dlg.m_strEffectiveDate, expected);
        // The day itself, as the calendar gave it: nothing to parse back.
        QVERIFY(dlg.m_acceptedDate);
        QCOMPARE(QDate(dlg.m_acceptedDate->nYear, dlg.m_acceptedDate->nMonth, dlg.m_acceptedDate->nDay), date);
    }
}

// Refusal and acceptance in one run of the dialog. The acknowledging step is queued second but
// runs in the middle of the first, between its two presses of OK.
void TestEffectiveDateDlg::refusalKeepsTheDialogOpenUntilAnAcceptedDay() {
    CEffectiveDate dlg;
    ShownMessage refusal;
    ModalScript script;
    script
        .Then([&](QWidget* pWidget) {
            PickAndPressOk(QDate(2009, 7, 6))(pWidget);  // Monday: refused, returns once dismissed
            QVERIFY(dlg.isVisible());
            QVERIFY(dlg.m_strEffectiveDate.isEmpty());
            PickAndPressOk(QDate(2009, 7, 5))(pWidget);  // Sunday
        })
        .ThenAcknowledge(&refusal);
    QCOMPARE(dlg.DoModal(), templates::kEndOk);
    QVERIFY(script.Finished());
    QVERIFY(script.Unexpected().isEmpty());
    QCOMPARE(refusal.strText, kNotSunday);
    QCOMPARE(dlg.m_strEffectiveDate, QStringLiteral("07/05/2009"));
}

// What is expected depends on the day the test runs. It is worked out from the date the calendar
// selected, not from the clock, so a midnight in between does not matter.
void TestEffectiveDateDlg::okWithoutTouchingTheCalendarChecksToday() {
    const QDate before = QDate::currentDate();
    CEffectiveDate dlg;
    const QDate after = QDate::currentDate();
    const QDate today = dlg.m_ctlCalendar->selectedDate();
    QVERIFY(IsTodayAround(today, before, after));
    // Qt counts Monday as 1: Friday is 5, Sunday 7.
    const bool bAccepted = today.dayOfWeek() == 5 || today.dayOfWeek() == 7;
    ShownMessage refusal;
    ModalScript script;
    script.Then([&](QWidget* pWidget) {
        Button(pWidget, "IDOK")->click();
        // On the other five weekdays the dialog is still open here, and DoModal would not return
        // without this.
        if (!bAccepted) PressCancel()(pWidget);
    });
    if (!bAccepted) script.ThenAcknowledge(&refusal);
    const int nResult = dlg.DoModal();
    QVERIFY(script.Unexpected().isEmpty());
    if (bAccepted) {
        QCOMPARE(nResult, templates::kEndOk);
        QCOMPARE(dlg.m_strEffectiveDate, today.toString(QStringLiteral("MM/dd/yyyy")));
    } else {
        QCOMPARE(nResult, 0);
        QCOMPARE(refusal.strText, kNotSunday);
    }
}

void TestEffectiveDateDlg::enterInTheCalendarAppliesTheRule() {
    CEffectiveDate dlg;
    ModalScript script;
    script.Then([](QWidget* pWidget) {
        auto* pDlg = qobject_cast<CEffectiveDate*>(pWidget);
        pDlg->m_ctlCalendar->setSelectedDate(QDate(2009, 7, 3));
        QWidget* pGrid = pDlg->m_ctlCalendar->findChild<QAbstractItemView*>();
        pGrid->setFocus();
        // Sent to the grid inside the calendar, not to the dialog, so the test covers the way from
        // the calendar to the OK rule. The 3rd is a Friday, so the dialog must end as if OK was
        // pressed.
        QTest::keyClick(pGrid, Qt::Key_Return);
    });
    QCOMPARE(dlg.DoModal(), templates::kEndOk);
    QCOMPARE(dlg.m_strEffectiveDate, QStringLiteral("07/03/2009"));
}

// The strings select the branch in the test below; one that matches none of the three compared
// there takes the refusal path.
void TestEffectiveDateDlg::everyCancelEndsWithZero_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << QStringLiteral("button");
    QTest::newRow("Esc key") << QStringLiteral("escape");
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("Cancel after a refusal") << QStringLiteral("after refusal");
}

void TestEffectiveDateDlg::everyCancelEndsWithZero() {
    QFETCH(QString, how);
    CEffectiveDate dlg;
    ShownMessage refusal;
    ModalScript script;
    script.Then([&](QWidget* pWidget) {
        if (how == QLatin1String("button")) {
            PressCancel()(pWidget);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(pWidget, Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            pWidget->close();
        } else {
            // 7 July 2009 is a Tuesday, so this press is refused and returns with the dialog still
            // open for Cancel.
            PickAndPressOk(QDate(2009, 7, 7))(pWidget);
            PressCancel()(pWidget);
        }
    });
    if (how == QLatin1String("after refusal")) script.ThenAcknowledge(&refusal);
    QCOMPARE(dlg.DoModal(), 0);
    QVERIFY(script.Finished());
    QVERIFY(script.Unexpected().isEmpty());
    // Neither field may keep anything from the attempt, even when OK was tried first.
    QVERIFY(dlg.m_strEffectiveDate.isEmpty());
    QVERIFY(!dlg.m_acceptedDate);
    if (how == QLatin1String("after refusal")) QCOMPARE(refusal.strText, kNotSunday);
}

// Supplies main(): the temporary home is made before the QApplication, and the program returns 2
// without running a test if that fails.
TARVEX_GUI_TEST_MAIN(TestEffectiveDateDlg)
#include "tst_effective_date_dlg.moc"
