// The effective date dialog with large fonts (QT_FONT_DPI=240, set by the
// test's environment) on a 1280x800 screen: its layout in dialog units
// outgrows the screen, so the dialog is capped to it and scrolls, with every
// control reachable and the calendar whole.

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "DialogTemplates.h"
#include "DialogUnits.h"
#include "EffectiveDateDlg.h"
#include "GuiTestSupport.h"

namespace templates = tarvex::templates;

class TestLargeFonts : public QObject {
    Q_OBJECT

private slots:
    void capToRoom_data();
    void capToRoom();
    void dateDialogFitsTheScreenWithEveryControlReachable();
};

void TestLargeFonts::capToRoom_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("expected");  // with scroll bars 10 pixels wide
    QTest::newRow("fits") << QSize(300, 200) << QSize(400, 300) << QSize(300, 200);
    QTest::newRow("fits exactly") << QSize(400, 300) << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("too tall: a vertical bar widens it") << QSize(300, 400) << QSize(500, 300) << QSize(310, 300);
    QTest::newRow("too wide: a horizontal bar heightens it") << QSize(600, 200) << QSize(500, 300) << QSize(500, 210);
    QTest::newRow("too tall; its bar makes it too wide") << QSize(495, 400) << QSize(500, 300) << QSize(500, 300);
    QTest::newRow("too wide; its bar makes it too tall") << QSize(600, 295) << QSize(500, 300) << QSize(500, 300);
    QTest::newRow("both") << QSize(600, 400) << QSize(500, 300) << QSize(500, 300);
}

void TestLargeFonts::capToRoom() {
    QFETCH(QSize, client);
    QFETCH(QSize, room);
    QFETCH(QSize, expected);
    QCOMPARE(tarvex::CapToRoom(client, room, 10), expected);
}

void TestLargeFonts::dateDialogFitsTheScreenWithEveryControlReachable() {
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    QVERIFY(pScreen);
    QCOMPARE(pScreen->size() * pScreen->devicePixelRatio(), QSize(1280, 800));
    tarvex::CEffectiveDate dlg;
    // The layout alone would not fit: this is the case under test.
    const QSize sizeLayout =
        tarvex::MapDialogRect(templates::kDateDialog, tarvex::DialogBaseUnitsOf(dlg.font())).size();
    QVERIFY(sizeLayout.height() > pScreen->availableGeometry().height() ||
            sizeLayout.width() > pScreen->availableGeometry().width());

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY2(pScreen->availableGeometry().contains(dlg.frameGeometry()),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                            .arg(dlg.frameGeometry().x())
                            .arg(dlg.frameGeometry().y())
                            .arg(dlg.frameGeometry().width())
                            .arg(dlg.frameGeometry().height())));

    auto* pArea = dlg.findChild<QScrollArea*>();
    QVERIFY(pArea);
    QWidget* pViewport = pArea->viewport();
    QCalendarWidget* pCalendar = dlg.m_ctlCalendar;
    // Whole: at the layout's size, never below what the calendar needs.
    QCOMPARE(pCalendar->size(),
             tarvex::MapDialogRect(templates::kDateCalendar, tarvex::DialogBaseUnitsOf(dlg.font())).size());
    QVERIFY(pCalendar->width() >= pCalendar->minimumSizeHint().width());
    QVERIFY(pCalendar->height() >= pCalendar->minimumSizeHint().height());

    const auto inView = [&](QWidget* pControl) {
        const QRect rect(pControl->mapTo(pViewport, QPoint(0, 0)), pControl->size());
        return pViewport->rect().contains(rect);
    };
    // The calendar shows whole from the start, without scrolling.
    QTRY_VERIFY(inView(pCalendar));
    const auto shownWhole = [&](QWidget* pControl) {
        pArea->ensureWidgetVisible(pControl, 0, 0);
        return inView(pControl);
    };
    auto* pLabel = dlg.findChild<QLabel*>(QString(), Qt::FindChildrenRecursively);
    for (QWidget* pControl : {static_cast<QWidget*>(dlg.findChild<QPushButton*>(QStringLiteral("IDOK"))),
                              static_cast<QWidget*>(dlg.findChild<QPushButton*>(QStringLiteral("IDCANCEL"))),
                              static_cast<QWidget*>(pCalendar), static_cast<QWidget*>(pLabel)}) {
        QVERIFY(pControl);
        QVERIFY2(shownWhole(pControl), qPrintable(pControl->objectName()));
    }
    // Tab reaches the controls in template order and scrolls each into view.
    QWidget* pOk = dlg.findChild<QPushButton*>(QStringLiteral("IDOK"));
    pOk->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(pCalendar->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == pCalendar);
    const QRect calendarInView(pCalendar->mapTo(pViewport, QPoint(0, 0)), pCalendar->size());
    QVERIFY(pViewport->rect().intersects(calendarInView));
    dlg.reject();
}

TARVEX_GUI_TEST_MAIN(TestLargeFonts)
#include "tst_large_fonts.moc"
