// The layout arithmetic of the dialogs and the icon files the program ships.

#include <QFile>
#include <QTest>
#include <QtEndian>
#include <set>
#include <utility>

#include "DialogUnits.h"

using tarvex::DialogBaseUnits;

// Checks three layout functions against tables of worked values, and the shipped icon files by
// their header fields. QtTest runs each test slot by itself; one with a _data partner runs once
// per row, and QFETCH finds a column by the name and type that partner declared, so the two must
// agree. The icon tests open files under TARVEX_ICON_DIR and read fields at fixed offsets. A
// failed check returns from the slot at once, so checks placed before a read also guard it.
class TestDialogUnits : public QObject {
    Q_OBJECT

private slots:
    void mulDivRounds_data();
    void mulDivRounds();
    void mapDialogRect_data();
    void mapDialogRect();
    void fitTextWidth_data();
    void fitTextWidth();
    void iconGroupHoldsEveryImage();
    void linuxIconsArePngs_data();
    void linuxIconsArePngs();
};

void TestDialogUnits::mulDivRounds_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact") << 8 << 6 << 4 << 12;
    QTest::newRow("half rounds up") << 243 << 6 << 4 << 365;                     // 364.5
    QTest::newRow("below half rounds down") << 95 << 13 << 8 << 154;             // 154.375
    QTest::newRow("negative half rounds away from zero") << -1 << 6 << 4 << -2;  // -1.5
    // Zero cannot be divided by, so the function must answer -1 here instead of dividing.
    QTest::newRow("zero denominator") << 5 << 1 << 0 << -1;
}

void TestDialogUnits::mulDivRounds() {
    QFETCH(int, n);
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(int, expected);
    QCOMPARE(tarvex::MulDiv(n, num, den), expected);
}

void TestDialogUnits::mapDialogRect_data() {
    QTest::addColumn<QRect>("dialogUnits");
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("cy");
    QTest::addColumn<QRect>("pixels");
    // 6 x 13 are the base units of an 8 point dialog font at 96 dpi.
    QTest::newRow("main window") << QRect(0, 0, 243, 95) << 6 << 13 << QRect(0, 0, 365, 154);
    // The height shows the edge rule: top 41 * 13 / 8 = 66.625 gives 67, bottom 53 * 13 / 8 =
    // 86.125 gives 86, so 19 pixels. Scaling the height alone, 12 * 13 / 8 = 19.5, would give 20.
    QTest::newRow("main label") << QRect(21, 41, 206, 12) << 6 << 13 << QRect(32, 67, 309, 19);
    QTest::newRow("date dialog") << QRect(0, 0, 222, 208) << 6 << 13 << QRect(0, 0, 333, 338);
    QTest::newRow("OK button") << QRect(165, 7, 50, 14) << 6 << 13 << QRect(248, 11, 75, 23);
    // Edges are mapped, not the width: 1..2 becomes 2..3, one pixel wide, not two.
    QTest::newRow("edges, not width") << QRect(1, 1, 1, 1) << 6 << 13 << QRect(2, 2, 1, 1);
    // Other base units, so that 6 x 13 cannot be built in: left 31 * 7 / 4 = 54.25 gives 54, right
    // 171 * 7 / 4 = 299.25 gives 299, hence 245 wide.
    QTest::newRow("calendar, larger font") << QRect(31, 70, 140, 100) << 7 << 14 << QRect(54, 123, 245, 175);
}

void TestDialogUnits::mapDialogRect() {
    QFETCH(QRect, dialogUnits);
    QFETCH(int, cx);
    QFETCH(int, cy);
    QFETCH(QRect, pixels);
    QCOMPARE(tarvex::MapDialogRect(dialogUnits, DialogBaseUnits{cx, cy}), pixels);
}

void TestDialogUnits::fitTextWidth_data() {
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("text fits: box unchanged") << QRect(37, 72, 360, 21) << 300 << 425 << QRect(37, 72, 360, 21);
    QTest::newRow("wider text grows the box") << QRect(37, 72, 360, 21) << 376 << 425 << QRect(37, 72, 376, 21);
    // From the box's left edge at 37 there are 425 - 37 = 388 pixels left, so a text of 500 is cut
    // to 388. In the row above, 37 + 376 = 413 still fits.
    QTest::newRow("never past the client area") << QRect(37, 72, 360, 21) << 500 << 425 << QRect(37, 72, 388, 21);
}

void TestDialogUnits::fitTextWidth() {
    QFETCH(QRect, box);
    QFETCH(int, textWidth);
    QFETCH(int, clientWidth);
    QFETCH(QRect, expected);
    QCOMPARE(tarvex::FitTextWidth(box, textWidth, clientWidth), expected);
}

void TestDialogUnits::iconGroupHoldsEveryImage() {
    QFile file(QStringLiteral(TARVEX_ICON_DIR "/tarvex.ico"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray ico = file.readAll();
    QVERIFY(ico.size() > 6);
    const auto* p = reinterpret_cast<const uchar*>(ico.constData());
    QCOMPARE(qFromLittleEndian<quint16>(p + 2), quint16(1));  // an icon, not a cursor
    const int nCount = qFromLittleEndian<quint16>(p + 4);
    QCOMPARE(nCount, 17);
    QVERIFY(ico.size() >= 6 + 16 * nCount);

    std::set<std::pair<int, int>> images;
    for (int i = 0; i < nCount; ++i) {
        const uchar* pEntry = p + 6 + 16 * i;
        const int nSize = pEntry[0] ? pEntry[0] : 256;
        const int nBits = qFromLittleEndian<quint16>(pEntry + 6);
        const quint32 nBytes = qFromLittleEndian<quint32>(pEntry + 8);
        const quint32 nOffset = qFromLittleEndian<quint32>(pEntry + 12);
        QVERIFY(nOffset + nBytes <= quint32(ico.size()));
        const uchar* pImage = p + nOffset;
        if (nSize == 256) {
            // The large image is a PNG with an alpha channel (colour type 6).
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(pImage), 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
            QCOMPARE(qFromBigEndian<quint32>(pImage + 16), quint32(256));
            QCOMPARE(int(pImage[25]), 6);
        } else {
            // Each other image is a bitmap whose header agrees with the directory.
            QCOMPARE(qFromLittleEndian<quint32>(pImage), quint32(40));
            QCOMPARE(qFromLittleEndian<qint32>(pImage + 4), qint32(nSize));
            QCOMPARE(qFromLittleEndian<qint32>(pImage + 8), qint32(2 * nSize));  // colour bits and mask
            QCOMPARE(int(qFromLittleEndian<quint16>(pImage + 14)), nBits);
        }
        images.insert({nSize, nBits});
    }
    // 20, 24, 40 and 64 pixels: the caption's and the taskbar's sizes at 125, 150 and 200 % scale.
    const std::set<std::pair<int, int>> expected{{256, 32}, {64, 32}, {48, 4}, {48, 8},  {48, 24}, {48, 32},
                                                 {40, 32},  {32, 4},  {32, 8}, {32, 24}, {32, 32}, {24, 32},
                                                 {20, 32},  {16, 4},  {16, 8}, {16, 24}, {16, 32}};
    QVERIFY(images == expected);
}

void TestDialogUnits::linuxIconsArePngs_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<int>("colourType");
    for (const int nSize : {48, 32, 16}) {
        // The last two columns are the PNG header's own terms: depth counts bits per sample, so a
        // 24-bit image has depth 8 with three samples, while a palette image has the depth of its
        // index.
        QTest::addRow("%dpx 4-bit", nSize) << nSize << 4 << 4 << 3;    // palette
        QTest::addRow("%dpx 8-bit", nSize) << nSize << 8 << 8 << 3;    // palette
        QTest::addRow("%dpx 24-bit", nSize) << nSize << 24 << 8 << 2;  // RGB
    }
}

void TestDialogUnits::linuxIconsArePngs() {
    QFETCH(int, size);
    QFETCH(int, bits);
    QFETCH(int, bitDepth);
    QFETCH(int, colourType);
    QFile file(QStringLiteral(TARVEX_ICON_DIR "/tarvex-%1-%2bit.png").arg(size).arg(bits));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // 26 bytes reach just past the colour type at offset 25, the last field checked.
    const QByteArray png = file.read(26);
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    const auto* p = reinterpret_cast<const uchar*>(png.constData());
    QCOMPARE(qFromBigEndian<quint32>(p + 16), quint32(size));
    QCOMPARE(qFromBigEndian<quint32>(p + 20), quint32(size));
    QCOMPARE(int(p[24]), bitDepth);
    QCOMPARE(int(p[25]), colourType);
}

// No application object is made: the tests need only arithmetic, rectangles and files, so they run
// without a display.
QTEST_APPLESS_MAIN(TestDialogUnits)
#include "tst_dialog_units.moc"
