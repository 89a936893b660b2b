// The main window end to end: drops (and Ctrl+O) through the core's
// conversion run to the price file on a temporary desktop, the refusals, the
// effective date dialog inside a run, and the ways the window ends.

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <memory>

#include "DialogTemplates.h"
#include "DialogUnits.h"
#include "EffectiveDateDlg.h"
#include "GuiTestSupport.h"
#include "TarvexApp.h"
#include "TarvexDlg.h"

using tarvex::CEffectiveDate;
using tarvex::CTarvexDlg;
using tarvex::test::DesktopPath;
using tarvex::test::DropFiles;
using tarvex::test::DropUrls;
using tarvex::test::FolderEntries;
using tarvex::test::ModalScript;
using tarvex::test::ReadBytes;
using tarvex::test::ReportsPath;
using tarvex::test::ShownMessage;
using tarvex::test::WriteReport;
namespace templates = tarvex::templates;

namespace {

// Each conversion test writes a report, shows the window, sets up a script of answers for the
// modal windows to come, and then triggers the run with a drop or Ctrl+O. The trigger returns
// before the run starts, so the test waits for the script to finish and then checks the recorded
// message, the window's state and the bytes on the desktop. The script has to exist before the
// trigger, because a message box or date dialog with nobody to answer it would hold the run up.
// The remaining tests look at the window's layout, at the keys that end it, and at its start
// through the application object.
const std::vector<std::pair<QString, QString>> kTwoRows{{QStringLiteral("707"), QStringLiteral("12.50")},
                                                        {QStringLiteral("808"), QStringLiteral("3.10")}};
// Rows are item code and amount, both as text, so "3.10" can be checked to keep its last zero. One
// row against two also tells reports apart by the entry count in the completion message.
const std::vector<std::pair<QString, QString>> kOneRow{{QStringLiteral("707"), QStringLiteral("12.50")}};

// The whole expected file for kTwoRows: the item codes and amounts are fixed here and the date
// goes in once per item, exactly as given, month first. Callers compare every byte, so the
// indentation and the CRLF line ends are part of the expectation.
QByteArray XmlPriceFile(const char* pszDate) {
    const QByteArray date(pszDate);
    return "<?xml version=\"1.0\" ?>\r\n"
           "<emsfile>\r\n"
           "    <Group groupname=\"Corrowvale Weekly Pricing\" supplier=\"815\">\r\n"
           "        <Item itemcode=\"707\" recordtype=\"C\">\r\n"
           "            <Costs>\r\n"
           "                <Cost ordercode=\"\" receivingunitsize=\"\" amount=\"12.50\" startdate=\"" +
           date +
           "\" />\r\n"
           "            </Costs>\r\n"
           "        </Item>\r\n"
           "        <Item itemcode=\"808\" recordtype=\"C\">\r\n"
           "            <Costs>\r\n"
           "                <Cost ordercode=\"\" receivingunitsize=\"\" amount=\"3.10\" startdate=\"" +
           date +
           "\" />\r\n"
           "            </Costs>\r\n"
           "        </Item>\r\n"
           "    </Group>\r\n"
           "</emsfile>\r\n";
}

// Shared by every test here that expects the refusal of several files, and compared letter by
// letter.
const QString kOnlyOneFile = QStringLiteral("Only Drag 1 file, please.");

QString Completion(int nEntries) {
    return QStringLiteral("Export Complete.\nEntries written to price file: %1.").arg(nEntries);
}

// Returns null when the window does not become active in time, so callers check the pointer before
// using it. Key presses and the chooser's focus depend on an active window. The caller owns the
// window, which lives on after it has ended so that its result can still be read.
std::unique_ptr<CTarvexDlg> ShowMainWindow() {
    auto pDlg = std::make_unique<CTarvexDlg>();
    pDlg->show();
    if (!QTest::qWaitForWindowActive(pDlg.get())) return nullptr;
    return pDlg;
}

// Looks the button up by object name, which here is the template's control name such as "IDOK". An
// unknown name gives null, and callers click the result without asking.
QPushButton* Button(QWidget* pDialog, const char* pszName) {
    return pDialog->findChild<QPushButton*>(QString::fromLatin1(pszName));
}

// The date dialog: records its owner, picks the date and presses OK.
ModalScript::Step PickDate(QDate date, QWidget** ppOwner = nullptr) {
    // The step runs later, when the dialog is up, so the date is captured by value while the
    // variable behind ppOwner has to outlive the script.
    return [date, ppOwner](QWidget* pWidget) {
        auto* pDlg = qobject_cast<CEffectiveDate*>(pWidget);
        // Some other window in the dialog's place is closed with a warning, so that the run can go
        // on and the test fails on its own checks instead of waiting inside a modal window.
        if (pDlg == nullptr) {
            qWarning("expected the effective date dialog, got %s", pWidget->metaObject()->className());
            qobject_cast<QDialog*>(pWidget)->reject();
            return;
        }
        // Read while the dialog is up; the tests compare the owner only after the run is over.
        if (ppOwner) *ppOwner = pDlg->parentWidget();
        pDlg->m_ctlCalendar->setSelectedDate(date);
        Button(pDlg, "IDOK")->click();
    };
}

// A macro and not a function, because the QTest checks fail by returning from the function they
// stand in; inside a helper they would leave just the helper and the test would run on. It waits
// up to 10 seconds for the last step, stops the script, and then fails with the list of windows no
// step had expected.
#define VERIFY_SCRIPT(script)                                                                     \
    do {                                                                                          \
        QTRY_VERIFY_WITH_TIMEOUT((script).Finished(), 10000);                                     \
        (script).Stop();                                                                          \
        QVERIFY2((script).Unexpected().isEmpty(), qPrintable((script).Unexpected().join(u'\n'))); \
    } while (false)

// iconKind is pasted behind QMessageBox::, so callers write plain Information or Critical. The
// owner is cast to QWidget* because QCOMPARE wants both sides to be of one type.
#define VERIFY_MESSAGE(shown, text, iconKind, owner)                     \
    do {                                                                 \
        QCOMPARE((shown).strText, text);                                 \
        QCOMPARE((shown).icon, QMessageBox::iconKind);                   \
        QCOMPARE((shown).strTitle, QCoreApplication::applicationName()); \
        QCOMPARE((shown).pOwner, static_cast<QWidget*>(owner));          \
    } while (false)

// QSKIP returns from the test, so this has to stand before the first line that writes a report or
// shows the window. The tests that use it write to the desktop folder or look at what is in it.
#define REQUIRE_TEMPORARY_DESKTOP()          \
    if (!tarvex::test::DesktopIsTemporary()) \
    QSKIP("the desktop folder cannot be pointed at a temporary folder on this platform")

}  // namespace

// QTest runs the private slots in the order they are declared. A slot ending in _data is no test:
// it supplies the rows for the slot of the same name without the ending, which then runs once per
// row.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void followsTheTemplate();
    void dropOfOneFileConvertsItAndEndsTheWindow_data();
    void dropOfOneFileConvertsItAndEndsTheWindow();
    void errorRowsAreListedBehindShowDetails();
    void dropOfTwoFilesIsRefusedThenOneIsTaken();
    void dropOfANameThatIsNoUtf8IsConverted();
    void pathWithoutKindCodeIsRefused();
    void xmlKindRefusesMondayThenTakesFriday();
    void cancelledDateStopsAndWritesNothing();
    void noDropIsTakenWhileAMessageOrTheDateDialogIsUp();
    void dragsWithoutLocalFilesAreNotTaken();
    void enterAndEscEndTheWindow_data();
    void enterAndEscEndTheWindow();
    void initInstanceShowsTheWindowAndTheLoopEndsWithIt();
    void ctrlOChoosesTheReport();
    void doubleClickOpensTheChooser_data();
    void doubleClickOpensTheChooser();
    void f1TellsWhereThePriceFileGoes();
};

// QTest calls this before every test and before every data row. The tests compare the complete
// list of desktop entries, so a price file left by the row before would make the next one fail.
void TestMainWindow::init() { tarvex::test::ClearTemporaryHome(); }

void TestMainWindow::followsTheTemplate() {
    CTarvexDlg dlg;
    const tarvex::DialogBaseUnits units = tarvex::DialogBaseUnitsOf(dlg.font());
    // The template's numbers written out here, not read from the header the
    // window builds itself from.
    auto pixels = [&](int nX, int nY, int nWidth, int nHeight) {
        // Dialog units depend on the font, so the expected pixels are worked out from the font
        // this window really has, not fixed for one screen.
        return tarvex::MapDialogRect(QRect(nX, nY, nWidth, nHeight), units);
    };
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tarvex"));
    const QSize size = pixels(0, 0, 243, 95).size();
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    QCOMPARE(dlg.minimumSize(), size);
    QCOMPARE(dlg.maximumSize(), size);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred in the area the taskbar leaves free, not on the whole screen. With an area 1000 wide
    // starting at 0 and a window 400 wide, x is 0 + (1000 - 400) / 2 = 300.
    QCOMPARE(dlg.pos(),
             QPoint(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2));

    // A title bar and nothing on it; a window of its own, for the taskbar.
    const Qt::WindowFlags flags = dlg.windowFlags();
    // The mask leaves just the window type. Qt::Dialog contains the Qt::Window bit plus one more,
    // so testing that single flag would let a dialog pass; the comparison does not.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    for (const Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint})
        QVERIFY(!flags.testFlag(hint));

    const QList<QLabel*> labels = dlg.findChildren<QLabel*>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front()->text(), QStringLiteral("Drag File from KVT - A006 , A021, DM01, DD01 Price file here."));
    const QRect labelBox = pixels(21, 41, 206, 12);
    QCOMPARE(labels.front()->geometry().topLeft(), labelBox.topLeft());
    QCOMPARE(labels.front()->height(), labelBox.height());
    // Position and height must match the template, but the width may be larger, for a font in
    // which the text needs more room. The next check sets the limit: the box ends at 21 + 206 =
    // 227 of 243 units, and a wider label must still lie inside the window.
    QVERIFY(labels.front()->width() >= labelBox.width());
    QVERIFY(QRect(QPoint(0, 0), size).contains(labels.front()->geometry()));
    // With no button in the window there is no default button to answer Enter, so the keys have to
    // be handled by the window itself.
    QVERIFY(dlg.findChildren<QPushButton*>().isEmpty());

    QVERIFY(dlg.acceptDrops());
    const QList<QSize> iconSizes = dlg.windowIcon().availableSizes();
    for (const int nSize : {16, 32, 48}) QVERIFY(iconSizes.contains(QSize(nSize, nSize)));
}

void TestMainWindow::dropOfOneFileConvertsItAndEndsTheWindow_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("onLabel");
    QTest::addColumn<QString>("priceFile");
    QTest::addColumn<QByteArray>("expected");
    // Seven fields to a line: the amount is the fourth and the item code the sixth, written as
    // ="707", a form spreadsheets read as text.
    const QByteArray csv =
        "\"\",\"\",\"\",\"12.50\",\"\",=\"707\",\"\"\r\n\"\",\"\",\"\",\"3.10\",\"\",=\"808\",\"\"\r\n";
    QTest::newRow("a006 text") << QStringLiteral("a006-report.xml") << false << QStringLiteral("a006price.txt")
                               << QByteArray("707,12.50\r\n808,3.10\r\n");
    QTest::newRow("a006 dropped on the label")
        << QStringLiteral("a006-report.xml") << true << QStringLiteral("a006price.txt")
        << QByteArray("707,12.50\r\n808,3.10\r\n");
    // An upper case code is taken too, and the price file's name still comes out in lower case.
    QTest::newRow("A005 CSV") << QStringLiteral("A005 weekly.xml") << false << QStringLiteral("a005price.csv") << csv;
    // The file name holds no code here, so the kind has to come from the folder in the path.
    QTest::newRow("a021 CSV, code in a folder name")
        << QStringLiteral("a021/export.xml") << false << QStringLiteral("a021price.csv") << csv;
    // The date matches the 5 July 2009 the test picks in the dialog. The text and CSV kinds ask
    // for no date.
    QTest::newRow("dm01 XML") << QStringLiteral("dm01-report.xml") << false << QStringLiteral("dm01price.xml")
                              << XmlPriceFile("07/05/2009");
    QTest::newRow("DD01 XML on the label")
        << QStringLiteral("DD01.xml") << true << QStringLiteral("dd01price.xml") << XmlPriceFile("07/05/2009");
}

void TestMainWindow::dropOfOneFileConvertsItAndEndsTheWindow() {
    REQUIRE_TEMPORARY_DESKTOP();
    QFETCH(QString, report);
    QFETCH(bool, onLabel);
    QFETCH(QString, priceFile);
    QFETCH(QByteArray, expected);
    const QString strReport = WriteReport(report, kTwoRows);
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);

    // The XML kinds put the date dialog before the completion message, so the script needs one
    // step more. Without it the first window to appear would not be the one the script expects.
    const bool bXml = priceFile.endsWith(QLatin1String(".xml"));
    QWidget* pDateOwner = nullptr;
    ShownMessage done;
    ModalScript script;
    if (bXml) script.Then(PickDate(QDate(2009, 7, 5), &pDateOwner));  // a Sunday
    script.ThenAcknowledge(&done);

    QWidget* pTarget = pDlg.get();
    if (onLabel) {
        // The label covers part of the window, and a drop there goes to the label first. The
        // childAt check makes sure that the label really is the topmost widget at that point.
        pTarget = pDlg->findChild<QLabel*>();
        QCOMPARE(pDlg->childAt(pTarget->geometry().center()), pTarget);
    }
    // Starts as ignored, so the copy action found afterwards must have been set by the handling of
    // the drop.
    Qt::DropAction action = Qt::IgnoreAction;
    QVERIFY(DropFiles(pTarget, {strReport}, &action));
    QCOMPARE(action, Qt::CopyAction);  // never a move: the report stays where it is
    VERIFY_SCRIPT(script);

    // The dialog must belong to the main window. For the other kinds pDateOwner stays null and is
    // not looked at.
    if (bXml) QCOMPARE(pDateOwner, static_cast<QWidget*>(pDlg.get()));
    VERIFY_MESSAGE(done, Completion(2), Information, pDlg.get());
    QVERIFY(!pDlg->isVisible());
    QCOMPARE(pDlg->result(), templates::kEndOk);
    // The complete list is compared, so a second output or a leftover working file on the desktop
    // would fail the test as well.
    QCOMPARE(FolderEntries(DesktopPath()), QStringList{priceFile});
    QCOMPARE(ReadBytes(QDir(DesktopPath()).filePath(priceFile)), expected);
    QVERIFY(QFile::exists(strReport));
}

void TestMainWindow::dropOfANameThatIsNoUtf8IsConverted() {
#ifdef _WIN32
    QSKIP("Windows file names are UTF-16");
#else
    REQUIRE_TEMPORARY_DESKTOP();
    // "a006-\xE9t\xE9.xml" in Latin-1 bytes, as an older system would have named it.
    const QByteArray name = QFile::encodeName(WriteReport(QStringLiteral("a006-plain.xml"), kOneRow));
    // Put together as bytes, because the name is not valid UTF-8. Each \xE9 ends where it should,
    // since neither "t" nor "." is a hexadecimal digit.
    const QByteArray latin1 = QFile::encodeName(ReportsPath()) + "/a006-\xE9t\xE9.xml";
    // Renamed through std::filesystem, which hands the bytes on as they are on this platform.
    std::filesystem::rename(name.toStdString(), latin1.toStdString());
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);
    ShownMessage done;
    ModalScript script;
    script.ThenAcknowledge(&done);
    // Percent encoding makes the URL plain ASCII, with the byte E9 written as %E9; the slashes are
    // exempt so that the path keeps its folders. The window has to get back to the same raw bytes
    // to find the file.
    QVERIFY(DropUrls(pDlg.get(), {QStringLiteral("file://") + QString::fromLatin1(latin1.toPercentEncoding("/"))}));
    VERIFY_SCRIPT(script);
    VERIFY_MESSAGE(done, Completion(1), Information, pDlg.get());
    QCOMPARE(ReadBytes(QDir(DesktopPath()).filePath(QStringLiteral("a006price.txt"))), QByteArray("707,12.50\r\n"));
#endif
}

void TestMainWindow::errorRowsAreListedBehindShowDetails() {
    REQUIRE_TEMPORARY_DESKTOP();
    // 1,003 rows with a decimal comma, then one sound row: the box lists the first 1,000.
    std::vector<std::pair<QString, QString>> rows;
    // The item code equals the row number, so each line of the details can be checked for both.
    for (int i = 1; i <= 1003; ++i) rows.emplace_back(QString::number(i), QStringLiteral("1,5"));
    rows.emplace_back(QStringLiteral("707"), QStringLiteral("12.50"));
    const QString strReport = WriteReport(QStringLiteral("a006-report.xml"), rows);
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);

    // A box with detailed text has the "Show Details..." button.
    ShownMessage done;
    ModalScript script;
    script.ThenAcknowledge(&done);
    QVERIFY(DropFiles(pDlg.get(), {strReport}));
    VERIFY_SCRIPT(script);

    VERIFY_MESSAGE(done,
                   QStringLiteral("Errors in this file.\nError Count: 1003.\nDon't send this file - it is invalid."),
                   Information, pDlg.get());
    // One line for each of the first 1,000 error rows plus a closing one that counts the rest:
    // 1003 - 1000 = 3, and 1001 lines in all. Index 999 is therefore the last row listed.
    const QStringList lines = done.strDetails.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1001);
    QCOMPARE(lines.first(), QStringLiteral("row 1 (item 1): the amount \"1,5\" is not a number"));
    QCOMPARE(lines.at(999), QStringLiteral("row 1000 (item 1000): the amount \"1,5\" is not a number"));
    QCOMPARE(lines.last(), QStringLiteral("... and 3 more error rows."));
    QVERIFY(!pDlg->isVisible());
    // The error rows still get their lines in the price file, 1003 + 1 = 1004, and the window ends
    // as after a sound run. The message alone tells the user that the file is invalid.
    QCOMPARE(ReadBytes(QDir(DesktopPath()).filePath(QStringLiteral("a006price.txt"))).count("\r\n"), 1004);
}

void TestMainWindow::dropOfTwoFilesIsRefusedThenOneIsTaken() {
    REQUIRE_TEMPORARY_DESKTOP();
    // Both names carry a valid code, so the refusal can come only from the number of files. One
    // row in the first and two in the second show later which of them was converted.
    const QString strFirst = WriteReport(QStringLiteral("a006-first.xml"), kOneRow);
    const QString strSecond = WriteReport(QStringLiteral("a006-second.xml"), kTwoRows);
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);

    ShownMessage refusal;
    ModalScript script;
    script.ThenAcknowledge(&refusal);
    QVERIFY(DropFiles(pDlg.get(), {strFirst, strSecond}));
    VERIFY_SCRIPT(script);
    VERIFY_MESSAGE(refusal, kOnlyOneFile, Critical, pDlg.get());
    QVERIFY(pDlg->isVisible());
    // A drop of two is refused as a whole: not even the first file is converted.
    QVERIFY(FolderEntries(DesktopPath()).isEmpty());

    ShownMessage done;
    // The first script has been stopped by VERIFY_SCRIPT, so the second drop gets its own.
    ModalScript next;
    next.ThenAcknowledge(&done);
    QVERIFY(DropFiles(pDlg.get(), {strFirst}));
    VERIFY_SCRIPT(next);
    VERIFY_MESSAGE(done, Completion(1), Information, pDlg.get());
    QVERIFY(!pDlg->isVisible());
    QCOMPARE(ReadBytes(QDir(DesktopPath()).filePath(QStringLiteral("a006price.txt"))), QByteArray("707,12.50\r\n"));
}

void TestMainWindow::pathWithoutKindCodeIsRefused() {
    REQUIRE_TEMPORARY_DESKTOP();
    // Mixed case is no code at all.
    const QString strReport = WriteReport(QStringLiteral("Dm01 weekly prices.xml"), kOneRow);
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);
    ShownMessage refusal;
    ModalScript script;
    script.ThenAcknowledge(&refusal);
    QVERIFY(DropFiles(pDlg.get(), {strReport}));
    VERIFY_SCRIPT(script);
    VERIFY_MESSAGE(refusal, QStringLiteral("Files names must start with a005, a006,a021,dm01,dd01"), Critical,
                   pDlg.get());
    QVERIFY(pDlg->isVisible());
    // A refusal must not leave the window busy, or the user could not drop the right file after
    // it.
    QVERIFY(pDlg->TakesDrops());
    QVERIFY(FolderEntries(DesktopPath()).isEmpty());
}

void TestMainWindow::xmlKindRefusesMondayThenTakesFriday() {
    REQUIRE_TEMPORARY_DESKTOP();
    const QString strReport = WriteReport(QStringLiteral("dd01-report.xml"), kTwoRows);
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);

    // Starts false, so that a step which does not get as far as setting it fails the test.
    bool bOpenAfterRefusal = false;
    ShownMessage refusal;
    ShownMessage done;
    ModalScript script;
    script
        .Then([&](QWidget* pWidget) {
            // The steps nest here. The click on OK with Monday opens the refusal and does not
            // return until the second step has dismissed it; only then does the first step go on,
            // pick Friday and press OK again. The completion message comes last, once the date
            // dialog has closed.
            auto* pDate = qobject_cast<CEffectiveDate*>(pWidget);
            QVERIFY(pDate);
            pDate->m_ctlCalendar->setSelectedDate(QDate(2009, 7, 6));  // Monday
            Button(pDate, "IDOK")->click();                            // returns once the refusal is dismissed
            // The refused date must leave the dialog open and must not have been stored.
            bOpenAfterRefusal = pDate->isVisible() && pDate->m_strEffectiveDate.isEmpty();
            pDate->m_ctlCalendar->setSelectedDate(QDate(2009, 7, 3));  // Friday
            Button(pDate, "IDOK")->click();
        })
        .ThenAcknowledge(&refusal)
        .ThenAcknowledge(&done);
    QVERIFY(DropFiles(pDlg.get(), {strReport}));
    VERIFY_SCRIPT(script);

    QCOMPARE(refusal.strText, QStringLiteral("The effective date must be a Sunday."));
    QCOMPARE(refusal.icon, QMessageBox::Critical);
    // Compared by class name, because the date dialog is known just inside the step and no pointer
    // to it is kept.
    QCOMPARE(refusal.strOwnerClass, QStringLiteral("tarvex::CEffectiveDate"));  // owned by the date dialog
    QVERIFY(bOpenAfterRefusal);
    VERIFY_MESSAGE(done, Completion(2), Information, pDlg.get());
    const QByteArray xml = ReadBytes(QDir(DesktopPath()).filePath(QStringLiteral("dd01price.xml")));
    // The counts come first, since they fail with a short message: one date per item, and both the
    // same. The full comparison after them covers the rest of the file.
    QCOMPARE(xml.count("startdate=\""), 2);
    QCOMPARE(xml.count("startdate=\"07/03/2009\""), 2);
    QCOMPARE(xml, XmlPriceFile("07/03/2009"));
}

void TestMainWindow::cancelledDateStopsAndWritesNothing() {
    REQUIRE_TEMPORARY_DESKTOP();
    const QString strReport = WriteReport(QStringLiteral("dm01-report.xml"), kTwoRows);
    const QString strOlder = QDir(DesktopPath()).filePath(QStringLiteral("dm01price.xml"));
    {
        // The file closes at the end of the block, so its contents are on disk before the run
        // starts.
        QFile older(strOlder);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("last week's prices\r\n");
    }
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);

    ShownMessage stopped;
    ModalScript script;
    script.Then([](QWidget* pWidget) { Button(pWidget, "IDCANCEL")->click(); }).ThenAcknowledge(&stopped);
    QVERIFY(DropFiles(pDlg.get(), {strReport}));
    VERIFY_SCRIPT(script);
    VERIFY_MESSAGE(stopped, QStringLiteral("The effective date must be specified.  Process Stopped."), Information,
                   pDlg.get());
    QVERIFY(pDlg->isVisible());
    // An older price file must outlive a cancelled run untouched, so the output may not be opened
    // or emptied before the date is known.
    QCOMPARE(FolderEntries(DesktopPath()), QStringList{QStringLiteral("dm01price.xml")});
    QCOMPARE(ReadBytes(strOlder), QByteArray("last week's prices\r\n"));

    // The next drop runs normally with a fresh document.
    ShownMessage done;
    ModalScript next;
    next.Then(PickDate(QDate(2009, 7, 5))).ThenAcknowledge(&done);
    QVERIFY(DropFiles(pDlg.get(), {strReport}));
    VERIFY_SCRIPT(next);
    VERIFY_MESSAGE(done, Completion(2), Information, pDlg.get());
    // The full comparison also shows that the finished run replaced the older contents and did not
    // add to them.
    QCOMPARE(ReadBytes(strOlder), XmlPriceFile("07/05/2009"));
}

void TestMainWindow::noDropIsTakenWhileAMessageOrTheDateDialogIsUp() {
    REQUIRE_TEMPORARY_DESKTOP();
    const QString strText = WriteReport(QStringLiteral("a006-report.xml"), kOneRow);
    const QString strXml = WriteReport(QStringLiteral("dm01-report.xml"), kOneRow);
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);

    // Tries a drop of the text report while a modal window is up, then closes that window.
    bool bTakenDuringMessage = true;
    bool bTakenDuringDate = true;
    ShownMessage stopped;
    ModalScript script;
    script
        .Then([&](QWidget* pBox) {
            // Two signs are asked for: the drop itself must be refused, and the window must say
            // that it takes none.
            bTakenDuringMessage = DropFiles(pDlg.get(), {strText}) || pDlg->TakesDrops();
            qobject_cast<QMessageBox*>(pBox)->button(QMessageBox::Ok)->click();
        })
        .Then([&](QWidget* pDate) {
            bTakenDuringDate = DropFiles(pDlg.get(), {strText}) || pDlg->TakesDrops();
            Button(pDate, "IDCANCEL")->click();
        })
        .ThenAcknowledge(&stopped);

    // Two files: the refusal comes up. A drop arriving before that one has
    // even started is not taken either.
    QVERIFY(DropFiles(pDlg.get(), {strText, strXml}));
    QVERIFY(!DropFiles(pDlg.get(), {strText}));
    // The step count tells that the box was answered, but the window is free again only after the
    // box has closed and control is back in its own code. Hence the second wait, before the next
    // drop.
    QTRY_COMPARE(script.StepsRun(), std::size_t(1));
    QTRY_VERIFY(pDlg->TakesDrops());
    QVERIFY(!bTakenDuringMessage);

    // An XML report: the date dialog comes up; cancelling it stops the run.
    QVERIFY(DropFiles(pDlg.get(), {strXml}));
    VERIFY_SCRIPT(script);
    QVERIFY(!bTakenDuringDate);
    QCOMPARE(stopped.strText, QStringLiteral("The effective date must be specified.  Process Stopped."));
    // Had one of the refused drops been taken after all, a006price.txt would lie here.
    QVERIFY(FolderEntries(DesktopPath()).isEmpty());
    QVERIFY(pDlg->isVisible());
}

void TestMainWindow::dragsWithoutLocalFilesAreNotTaken() {
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);
    // The name would be fine for a local file; it is refused because the URL is not one. No script
    // is set up, as no message is expected.
    QVERIFY(!tarvex::test::DropUrls(pDlg.get(), {QStringLiteral("https://example.com/a006-report.xml")}));
    QVERIFY(pDlg->TakesDrops());  // nothing pending
    QVERIFY(pDlg->isVisible());
}

void TestMainWindow::enterAndEscEndTheWindow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result");
    // The main Enter key arrives as Key_Return and the one on the keypad as Key_Enter, so each
    // needs a row of its own.
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << templates::kEndOk;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << templates::kEndOk;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << templates::kEndCancel;
}

void TestMainWindow::enterAndEscEndTheWindow() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    CTarvexDlg dlg;
    ModalScript script;
    script.Then([&](QWidget* pWidget) { QTest::keyClick(pWidget, Qt::Key(key), Qt::KeyboardModifiers(modifiers)); });
    // DoModal blocks until the window ends, so the key press has to come from the script inside
    // that call. By the time it returns the step must have run, and no further waiting is needed.
    QCOMPARE(dlg.DoModal(), result);
    QVERIFY(script.Finished());
    QVERIFY2(script.Unexpected().isEmpty(), qPrintable(script.Unexpected().join(u'\n')));
    QVERIFY(FolderEntries(DesktopPath()).isEmpty());
}

void TestMainWindow::initInstanceShowsTheWindowAndTheLoopEndsWithIt() {
    // InitInstance shows the window and returns; the script's step runs later, inside exec(). If
    // ending the window did not end the loop, exec() would not return.
    tarvex::CTarvexApp app;
    bool bRanMainWindow = false;
    ModalScript script;
    script.Then([&](QWidget* pWidget) {
        bRanMainWindow =
            qobject_cast<CTarvexDlg*>(pWidget) != nullptr && app.m_pMainWnd.get() == pWidget && pWidget->isModal();
        QTest::keyClick(pWidget, Qt::Key_Escape);
    });
    app.InitInstance();
    QCOMPARE(QApplication::exec(), 0);  // the event loop ends with the window
    QVERIFY(bRanMainWindow);
    QVERIFY(script.Unexpected().isEmpty());
    QVERIFY(!app.m_pMainWnd->isVisible());
    // The application object still holds the window after the loop, which is what makes its result
    // readable here.
    QCOMPARE(app.m_pMainWnd->result(), templates::kEndCancel);
}

void TestMainWindow::ctrlOChoosesTheReport() {
    REQUIRE_TEMPORARY_DESKTOP();
    const QString strReport = WriteReport(QStringLiteral("a006-chosen.xml"), kOneRow);
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);
    ShownMessage done;
    ModalScript script;
    script
        .Then([&](QWidget* pWidget) {
            auto* pChooser = qobject_cast<QFileDialog*>(pWidget);
            // Another window or a missing name field is rejected. The completion message then does
            // not come, and VERIFY_SCRIPT fails after its 10 seconds instead of the test hanging
            // in the chooser.
            if (pChooser == nullptr) return qobject_cast<QDialog*>(pWidget)->reject();
            // Typed as a user would: the chooser reads its folders in the background.
            auto* pName = qobject_cast<QLineEdit*>(pChooser->focusWidget());
            if (pName == nullptr) return pChooser->reject();
            pName->setText(strReport);
            // QFileDialog overrides accept() as protected. Called through the base class, the
            // virtual call still reaches that override, which checks the name as the Open button
            // would.
            static_cast<QDialog*>(pChooser)->accept();  // public in QDialog
        })
        .ThenAcknowledge(&done);
    QTest::keyClick(pDlg.get(), Qt::Key_O, Qt::ControlModifier);
    VERIFY_SCRIPT(script);
    VERIFY_MESSAGE(done, Completion(1), Information, pDlg.get());
    QVERIFY(!pDlg->isVisible());
    QCOMPARE(ReadBytes(QDir(DesktopPath()).filePath(QStringLiteral("a006price.txt"))), QByteArray("707,12.50\r\n"));
}

void TestMainWindow::doubleClickOpensTheChooser_data() {
    QTest::addColumn<bool>("onLabel");
    QTest::newRow("on the window") << false;
    QTest::newRow("on the label") << true;
}

void TestMainWindow::doubleClickOpensTheChooser() {
    QFETCH(bool, onLabel);
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);
    bool bChooser = false;
    ModalScript script;
    script.Then([&](QWidget* pWidget) {
        bChooser = qobject_cast<QFileDialog*>(pWidget) != nullptr;
        qobject_cast<QDialog*>(pWidget)->reject();
    });
    // The cast gives both branches the same pointer type. The point (5, 5) counts from the
    // target's own corner, so on the window it falls in the margin, clear of the label.
    QWidget* pTarget = onLabel ? static_cast<QWidget*>(pDlg->findChild<QLabel*>()) : pDlg.get();
    QTest::mouseDClick(pTarget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    VERIFY_SCRIPT(script);
    QVERIFY(bChooser);
    // Cancelling the chooser is no drop: no message, the window waits on.
    QVERIFY(pDlg->isVisible());
    QVERIFY(pDlg->TakesDrops());
}

void TestMainWindow::f1TellsWhereThePriceFileGoes() {
    REQUIRE_TEMPORARY_DESKTOP();
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);
    ShownMessage help;
    ModalScript script;
    // The path in the help text changes from run to run, so the text is checked piece by piece and
    // printed in full on a failure.
    script.ThenAcknowledge(&help);
    QTest::keyClick(pDlg.get(), Qt::Key_F1);
    VERIFY_SCRIPT(script);
    QCOMPARE(help.icon, QMessageBox::Information);
    QCOMPARE(help.strTitle, QCoreApplication::applicationName());
    QVERIFY2(help.strText.contains(QDir::toNativeSeparators(DesktopPath())), qPrintable(help.strText));
    QVERIFY(help.strText.contains(QLatin1String("Ctrl+O")));
    QVERIFY2(help.strText.contains(QLatin1String("Its name must contain a006, a021, a005, dm01 or dd01.")),
             qPrintable(help.strText));
    QVERIFY(help.strText.contains(
        QLatin1String("a006price.txt, a021price.csv, a005price.csv, dm01price.xml or dd01price.xml")));
    QVERIFY(pDlg->isVisible());
}

// The class with Q_OBJECT stands in a .cpp file, so its generated moc code has to be included
// here, below the class.
TARVEX_GUI_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
