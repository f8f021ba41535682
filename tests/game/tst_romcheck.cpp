/*
 * Checks how RomCheck::validate judges a candidate game file, using real files of chosen size and
 * leading bytes in a temporary directory. Refusals for size or header arrive as AppError, which
 * outcome() turns into a string to compare; trouble reaching the file arrives as PlatformError,
 * which the tests catch themselves. The strict flag narrows both the accepted sizes and the
 * accepted byte orders. The last tests check that judging leaves no descriptor open and the file
 * unaltered.
 */
#include "errors/AppError.h"
#include "game/RomCheck.h"
#include "platform/PlatformError.h"
#include "support/RomFixture.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// The placeholder takes the size in units of 1000 bytes, rounded down: 9,999,999 bytes reads as
// 9999 KB.
const QString sizeMessage =
    QStringLiteral("That file is not the right size for a Nintendo 64 game (%1 KB).");
const QString strictHeader =
    QStringLiteral("The file does not look like a .z64 Nintendo 64 game (wrong header).");
const QString lenientHeader =
    QStringLiteral("That file does not look like a Nintendo 64 ROM (.z64 / .v64 / .n64).");

// Empty when the file passes, else the AppError's message; details must always be empty.
QString outcome(const QString& path, bool strict) {
    try {
        RomCheck::validate(path, strict);
        return {};
    } catch (const AppError& e) {
        // Unexpected details come back as a text that matches no expected message, so the
        // comparison fails and shows them.
        if (!e.details().isEmpty()) return QStringLiteral("unexpected details: ") + e.details();
        return e.message();
    }
}

// Reading the directory needs a descriptor of its own, so the number means something only beside
// another one from this function.
int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).count());
}

} // namespace

class TestRomCheck : public QObject {
    Q_OBJECT
    TestHome m_home;
    // Deleted with its contents when the test object goes, including the large images.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        QVERIFY(m_dir.isValid());
    }

    // Each row gives a mode, a file size, the leading bytes and the expected message, where an
    // empty message means the file passes.
    void judgesSizeAndHeader_data() {
        QTest::addColumn<bool>("strict");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("expected");
        const QByteArray z = RomHeader::z64, v = RomHeader::v64, n = RomHeader::n64;
        // Strict sizes, both ends included.
        QTest::newRow("strict 10,000,000") << true << qint64(10'000'000) << z << QString();
        QTest::newRow("strict 40,000,000") << true << qint64(40'000'000) << z << QString();
        // One byte below the lower bound. The message still says 9999, because 9,999,999 / 1000 is
        // cut, not rounded up to 10000.
        QTest::newRow("strict 9,999,999")
            << true << qint64(9'999'999) << z << sizeMessage.arg(9999);
        QTest::newRow("strict 40,000,001")
            << true << qint64(40'000'001) << z << sizeMessage.arg(40000);
        // A lenient size is not a strict one.
        QTest::newRow("strict 1,000,000")
            << true << qint64(1'000'000) << z << sizeMessage.arg(1000);
        QTest::newRow("strict empty") << true << qint64(0) << QByteArray() << sizeMessage.arg(0);
        // Lenient sizes.
        QTest::newRow("lenient 1,000,000") << false << qint64(1'000'000) << z << QString();
        QTest::newRow("lenient 128,000,000") << false << qint64(128'000'000) << z << QString();
        // The lenient range has its own lower bound: one byte more passes in the row above the
        // last.
        QTest::newRow("lenient 999,999") << false << qint64(999'999) << z << sizeMessage.arg(999);
        QTest::newRow("lenient 128,000,001")
            << false << qint64(128'000'001) << z << sizeMessage.arg(128000);
        // Byte orders at both levels.
        QTest::newRow("strict z64") << true << qint64(16'000'000) << z << QString();
        QTest::newRow("strict v64") << true << qint64(16'000'000) << v << strictHeader;
        QTest::newRow("strict n64") << true << qint64(16'000'000) << n << strictHeader;
        QTest::newRow("lenient z64") << false << qint64(16'000'000) << z << QString();
        QTest::newRow("lenient v64") << false << qint64(16'000'000) << v << QString();
        QTest::newRow("lenient n64") << false << qint64(16'000'000) << n << QString();
        // An empty head leaves the image without a known byte order, while its size is fine, so
        // only the header can be the reason.
        QTest::newRow("strict zeros") << true << qint64(16'000'000) << QByteArray() << strictHeader;
        QTest::newRow("lenient zeros")
            << false << qint64(16'000'000) << QByteArray() << lenientHeader;
        // Only whole four-byte sequences count.
        QTest::newRow("strict 3 of 4")
            << true << qint64(16'000'000) << QByteArray::fromHex("80371200") << strictHeader;
        // Starts like a .z64 (80 37) and ends like a .v64 (40 12). Checking the halves separately
        // would let it through.
        QTest::newRow("lenient mixed")
            << false << qint64(16'000'000) << QByteArray::fromHex("80374012") << lenientHeader;
        // The size is judged first.
        QTest::newRow("small and wrong order") << true << qint64(5'000) << v << sizeMessage.arg(5);
    }
    void judgesSizeAndHeader() {
        QFETCH(bool, strict);
        QFETCH(qint64, size);
        QFETCH(QByteArray, head);
        QFETCH(QString, expected);
        // Every row writes the same neutral name, so the extension gives no hint of the byte
        // order.
        const QString file = path(QStringLiteral("image.rom"));
        makeRom(file, size, head);
        QCOMPARE(outcome(file, strict), expected);
    }

    // Judging goes by content: a good image passes under a foreign extension, and a text file
    // fails in spite of .z64.
    void nameDoesNotMatter() {
        for (const QString& name : {QStringLiteral("game.n64"), QStringLiteral("game.bin")}) {
            makeRom(path(name), 16'000'000, RomHeader::z64);
            QCOMPARE(outcome(path(name), true), QString());
        }
        // A text file named like a ROM.
        const QString text = path(QStringLiteral("notes.z64"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("These are not the bytes of a game.\n");
        f.close();
        // The text is 35 bytes long, and 35 / 1000 gives 0 KB. Size is judged before the header,
        // so both modes give the same message.
        QCOMPARE(outcome(text, true), sizeMessage.arg(0));
        QCOMPARE(outcome(text, false), sizeMessage.arg(0));
        // Sized right, still text.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        // Append mode kept the text at the start, where plain WriteOnly would have emptied the
        // file. Growing it adds zeros behind the text, so the size now fits and the header is what
        // fails.
        QVERIFY(f.resize(16'000'000));
        f.close();
        QCOMPARE(outcome(text, true), strictHeader);
        QCOMPARE(outcome(text, false), lenientHeader);
    }

    // The parent directory is missing too. Both modes must report the absent file itself, not a
    // size of 0 KB.
    void missingFileIsTheFileManagersError() {
        const QString missing = path(QStringLiteral("nowhere/Rivvet64.z64"));
        for (bool strict : {true, false}) {
            try {
                RomCheck::validate(missing, strict);
                // QFAIL leaves the test, so a call that throws nothing cannot slip by.
                QFAIL("a missing file passed");
            } catch (const PlatformError& e) {
                QCOMPARE(e.domain(), ErrorDomain::cocoa);
                QCOMPARE(e.code(), qint64(CocoaError::fileReadNoSuchFile));
                QVERIFY2(e.description().contains(QStringLiteral("Rivvet64.z64")),
                         qPrintable(e.description()));
            }
        }
    }

    void unreadableFileIsAPlatformError() {
        // Permission bits do not stop root, so the file below would open and the test would prove
        // nothing.
        if (::geteuid() == 0) QSKIP("root reads any file");
        const QString file = path(QStringLiteral("locked.z64"));
        makeRom(file, 16'000'000, RomHeader::z64);
        QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
        try {
            RomCheck::validate(file, true);
            QFAIL("an unreadable file passed");
        } catch (const PlatformError& e) {
            QCOMPARE(e.code(), qint64(CocoaError::fileReadNoPermission));
        }
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void leavesNoDescriptorOpen() {
        const QString good = path(QStringLiteral("good.z64"));
        const QString bad = path(QStringLiteral("bad.z64"));
        makeRom(good, 16'000'000, RomHeader::z64);
        makeRom(bad, 16'000'000, RomHeader::v64);
        // Counted after both images are written, so that only the validations lie between the two
        // counts.
        const int before = openDescriptors();
        // Both the passing and the throwing path run 50 times. One descriptor left open per round
        // would raise the count by 50, too much to be mistaken for chance.
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(outcome(good, true), QString());
            QCOMPARE(outcome(bad, true), strictHeader);
        }
        QCOMPARE(openDescriptors(), before);
    }

    void neverChangesTheFile() {
        const QString file = path(QStringLiteral("keep.v64"));
        makeRom(file, 16'000'000, RomHeader::v64);
        QCOMPARE(outcome(file, true), strictHeader);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.size(), qint64(16'000'000));
        // Strict mode refuses this byte order; the refusal must not have swapped the bytes into
        // .z64 order on disk.
        QCOMPARE(f.read(4), RomHeader::v64);
    }
};

QTEST_GUILESS_MAIN(TestRomCheck)
#include "tst_romcheck.moc"
