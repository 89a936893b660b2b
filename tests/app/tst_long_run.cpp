// A long run in the main window, its report read slowly through the core's
// seam: a busy cursor after half a second, then the progress and Cancel;
// Cancel and Esc stop it with the older price file as it was, and the window
// repaints, refuses a second drop and stays open for the next one.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "GuiTestSupport.h"
#include "SlowReportSource.h"
#include "TarvexDlg.h"

using tarvex::CTarvexDlg;
using tarvex::test::DesktopPath;
using tarvex::test::DropFiles;
using tarvex::test::DropStraightOn;
using tarvex::test::FolderEntries;
using tarvex::test::ModalScript;
using tarvex::test::ReadBytes;
using tarvex::test::ShownMessage;
using tarvex::test::WriteReport;
using namespace std::chrono_literals;

namespace {

const QString kCancelled = QStringLiteral("The conversion was cancelled. No price file was created or changed.");
const QByteArray kOlder = "last week's prices\r\n";

// A report whose reading takes about nSeconds: 300 reads, each after a pause.
QString SlowReport(CTarvexDlg& dlg, const QString& strName, int nSeconds) {
    std::vector<std::pair<QString, QString>> rows;
    for (int i = 0; i < 300; ++i) rows.emplace_back(QString::number(10000 + i), QStringLiteral("12.50"));
    const QString strPath = WriteReport(strName, rows);
    const auto nBytes = static_cast<std::size_t>(QFile(strPath).size());
    dlg.SetConversionSeams(
        tarvex::test::SlowReports(nBytes / 300 + 1, std::chrono::milliseconds(nSeconds * 1000 / 300)));
    return strPath;
}

void WriteOlder(const QString& strPriceFile) {
    QFile older(QDir(DesktopPath()).filePath(strPriceFile));
    if (older.open(QIODevice::WriteOnly)) older.write(kOlder);
}

// What the window showed, looked at every few milliseconds from a timer,
// which fires inside the run as the window handles its events.
struct Watch {
    QElapsedTimer sinceDrop;
    qint64 nBusyFrom = -1;      // ms after the drop
    qint64 nProgressFrom = -1;  // ms after the drop
    int nLastValue = -1;
    bool bActed = false;
};

// Calls look every 10 ms until it returns true.
void EveryTenMilliseconds(QObject* pOwner, std::function<bool()> look) {
    auto* pTimer = new QTimer(pOwner);
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, look] {
        if (!look()) return;
        pTimer->stop();  // deleted only once the run's nested event handling is over
        pTimer->deleteLater();
    });
    pTimer->start();
}

std::unique_ptr<CTarvexDlg> ShowMainWindow() {
    auto pDlg = std::make_unique<CTarvexDlg>();
    pDlg->show();
    // Exposed is enough: under Xvfb no window manager makes it active.
    if (!QTest::qWaitForWindowExposed(pDlg.get())) return nullptr;
    return pDlg;
}

QProgressBar* Progress(CTarvexDlg& dlg) { return dlg.findChild<QProgressBar*>(QStringLiteral("IDC_RUN_PROGRESS")); }
QPushButton* CancelButton(CTarvexDlg& dlg) { return dlg.findChild<QPushButton*>(QStringLiteral("IDC_CANCEL_RUN")); }

bool ProgressShown(CTarvexDlg& dlg) {
    return Progress(dlg) && Progress(dlg)->isVisible() && CancelButton(dlg) && CancelButton(dlg)->isVisible();
}

// Counts the window's paint events.
class PaintCounter : public QObject {
public:
    int nPaints = 0;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint) ++nPaints;
        return QObject::eventFilter(pWatched, pEvent);
    }
};

#define REQUIRE_TEMPORARY_DESKTOP()          \
    if (!tarvex::test::DesktopIsTemporary()) \
    QSKIP("the desktop folder cannot be pointed at a temporary folder on this platform")

}  // namespace

class TestLongRun : public QObject {
    Q_OBJECT

private slots:
    void init() { tarvex::test::ClearTemporaryHome(); }
    void showsItsProgressAndStopsOnCancel_data();
    void showsItsProgressAndStopsOnCancel();
    void keepsRepaintingAndRefusesASecondDrop();
};

void TestLongRun::showsItsProgressAndStopsOnCancel_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("priceFile");
    QTest::addColumn<bool>("withEsc");
    QTest::newRow("a006, the Cancel button")
        << QStringLiteral("a006-slow.xml") << QStringLiteral("a006price.txt") << false;
    QTest::newRow("a021, Esc") << QStringLiteral("a021-slow.xml") << QStringLiteral("a021price.csv") << true;
    // Stopped while reading, before the date was asked: the calendar never shows.
    QTest::newRow("dm01, the Cancel button")
        << QStringLiteral("dm01-slow.xml") << QStringLiteral("dm01price.xml") << false;
}

void TestLongRun::showsItsProgressAndStopsOnCancel() {
    REQUIRE_TEMPORARY_DESKTOP();
    QFETCH(QString, report);
    QFETCH(QString, priceFile);
    QFETCH(bool, withEsc);
    WriteOlder(priceFile);
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);
    const QString strReport = SlowReport(*pDlg, report, 20);

    Watch watch;
    EveryTenMilliseconds(pDlg.get(), [&] {
        if (!watch.sinceDrop.isValid()) return false;
        const qint64 nNow = watch.sinceDrop.elapsed();
        if (watch.nBusyFrom < 0 && pDlg->cursor().shape() == Qt::BusyCursor) watch.nBusyFrom = nNow;
        if (watch.nProgressFrom < 0 && ProgressShown(*pDlg)) watch.nProgressFrom = nNow;
        if (watch.nProgressFrom < 0 || nNow < watch.nProgressFrom + 300) return false;
        watch.nLastValue = Progress(*pDlg)->value();
        if (withEsc)
            QTest::keyClick(pDlg.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(CancelButton(*pDlg), Qt::LeftButton);
        watch.bActed = true;
        return true;
    });
    ShownMessage stopped;
    ModalScript script;
    script.ThenAcknowledge(&stopped);
    QVERIFY(DropFiles(pDlg.get(), {strReport}));
    watch.sinceDrop.start();
    QTRY_VERIFY_WITH_TIMEOUT(script.Finished(), 15000);
    script.Stop();
    QVERIFY2(script.Unexpected().isEmpty(), qPrintable(script.Unexpected().join(u'\n')));

    // Nothing for the first half second, then the busy cursor, the progress from a second on.
    QVERIFY2(watch.nBusyFrom >= 450 && watch.nBusyFrom < 1000, qPrintable(QString::number(watch.nBusyFrom)));
    QVERIFY2(watch.nProgressFrom >= 950 && watch.nProgressFrom < 2000,
             qPrintable(QString::number(watch.nProgressFrom)));
    QVERIFY(watch.bActed);
    QVERIFY2(watch.nLastValue > 0 && watch.nLastValue < 500,
             qPrintable(QString::number(watch.nLastValue)));  // a part of 1000 read, far from all
    QVERIFY(watch.sinceDrop.elapsed() < 10000);               // stopped, not read to its end

    QCOMPARE(stopped.strText, kCancelled);
    QCOMPARE(stopped.icon, QMessageBox::Information);
    QCOMPARE(stopped.pOwner, static_cast<QWidget*>(pDlg.get()));
    QCOMPARE(FolderEntries(DesktopPath()), QStringList{priceFile});
    QCOMPARE(ReadBytes(QDir(DesktopPath()).filePath(priceFile)), kOlder);
    // The window stays, as it was, for another drop.
    QVERIFY(pDlg->isVisible());
    QVERIFY(pDlg->TakesDrops());
    QVERIFY(!ProgressShown(*pDlg));
    QCOMPARE(pDlg->cursor().shape(), Qt::ArrowCursor);

    // The next drop runs as any other.
    pDlg->SetConversionSeams({});
    ShownMessage done;
    ModalScript next;
    next.ThenAcknowledge(&done);
    QVERIFY(DropFiles(pDlg.get(), {WriteReport(QStringLiteral("a006-next.xml"),
                                               {{QStringLiteral("707"), QStringLiteral("1.00")}})}));
    QTRY_VERIFY_WITH_TIMEOUT(next.Finished(), 10000);
    next.Stop();
    QCOMPARE(done.strText, QStringLiteral("Export Complete.\nEntries written to price file: 1."));
    QVERIFY(!pDlg->isVisible());
}

void TestLongRun::keepsRepaintingAndRefusesASecondDrop() {
    REQUIRE_TEMPORARY_DESKTOP();
    WriteOlder(QStringLiteral("a006price.txt"));
    const auto pDlg = ShowMainWindow();
    QVERIFY(pDlg);
    const QString strReport = SlowReport(*pDlg, QStringLiteral("a006-slow.xml"), 20);
    const QString strOther =
        WriteReport(QStringLiteral("a005-other.xml"), {{QStringLiteral("707"), QStringLiteral("1.00")}});
    PaintCounter paints;
    pDlg->installEventFilter(&paints);

    Watch watch;
    int nPaintsAsked = -1;
    bool bSecondDropTaken = true;
    bool bOpenAfterEnter = false;
    EveryTenMilliseconds(pDlg.get(), [&] {
        if (!ProgressShown(*pDlg)) return false;
        if (nPaintsAsked < 0) {
            nPaintsAsked = paints.nPaints;
            pDlg->update();
            bSecondDropTaken =
                DropFiles(pDlg.get(), {strOther}) || DropStraightOn(pDlg.get(), {strOther}) || pDlg->TakesDrops();
            QTest::keyClick(pDlg.get(), Qt::Key_Return);  // no end of the window while it works
            bOpenAfterEnter = pDlg->isVisible();
            return false;
        }
        if (paints.nPaints == nPaintsAsked) return false;  // not repainted yet
        QTest::mouseClick(CancelButton(*pDlg), Qt::LeftButton);
        watch.bActed = true;
        return true;
    });
    ShownMessage stopped;
    ModalScript script;
    script.ThenAcknowledge(&stopped);
    QVERIFY(DropFiles(pDlg.get(), {strReport}));
    QTRY_VERIFY_WITH_TIMEOUT(script.Finished(), 15000);
    script.Stop();
    QVERIFY2(script.Unexpected().isEmpty(), qPrintable(script.Unexpected().join(u'\n')));
    QVERIFY(watch.bActed);  // repainted while the run went on
    QVERIFY(!bSecondDropTaken);
    QVERIFY(bOpenAfterEnter);
    QCOMPARE(stopped.strText, kCancelled);
    QCOMPARE(FolderEntries(DesktopPath()), QStringList{QStringLiteral("a006price.txt")});
    QCOMPARE(ReadBytes(QDir(DesktopPath()).filePath(QStringLiteral("a006price.txt"))), kOlder);
    QVERIFY(pDlg->isVisible());
}

TARVEX_GUI_TEST_MAIN(TestLongRun)
#include "tst_long_run.moc"
