/*
 * Checks how RangeResume carries a broken download over to the next attempt: open() offers kept
 * bytes in the request, judge() decides what the answer means for them, and keep() sets the bytes
 * of a broken transfer aside. No server takes part; statuses and header values are passed in
 * directly, and the effects are read from the request's headers and from files. Each row starts in
 * a new temporary directory that holds 400 kept bytes of a body of 1000. The tests of judge() and
 * the resumed rows of keep() first go through open(), since the offer made there is what they
 * build on.
 */
#include "support/TestHome.h"

#include "net/PartFile.h"
#include "net/RangeResume.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 kTotal = 1000;
// Byte positions start at 0 and ranges include their end, so the rest of the body is 400-999,
// which is 600 bytes.
constexpr qint64 kKeptBytes = 400;

// A file that cannot be opened reads as empty, so a test that expects no bytes must check
// separately that the file exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when every byte was accepted. The QFile closes on return, so the content can be read
// back straight away.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Settings for a body of kTotal bytes that keep at least 100 bytes, with `from` offered.
RangeResume::Settings settings(const QString& keepPath, std::optional<KeptPart> from) {
    return {kTotal, 100, keepPath, std::move(from)};
}

} // namespace

// Makes the enum known to Qt's meta-type system so that a test table can have a column of it. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(RangeResume::Start)

class TestRangeResume : public QObject {
    Q_OBJECT
    TestHome m_home;
    // Made anew for each row because open() and keep() move files about, which would change the
    // start of the next row.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString keepPath() const { return m_dir->filePath(QStringLiteral("kept.part")); }
    QString destination() const { return m_dir->filePath(QStringLiteral("file")); }

    // A resume that has offered kKeptBytes kept bytes with the validator "v1".
    RangeResume offering(QNetworkRequest& request, PartFile& part) {
        // The caller owns the request and the part file, and both are changed here: the request
        // gets its range headers and the part file is opened. The checksum 7 differs from the 42
        // that keep() is given later.
        RangeResume resume(settings(keepPath(), KeptPart{kKeptBytes, "\"v1\"", 7}));
        resume.open(part, request);
        return resume;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // Written as 'k', while new bytes are written as 'n', so the two can be told apart.
        QVERIFY(writeFile(keepPath(), QByteArray(kKeptBytes, 'k')));
    }
    void cleanup() { m_dir.reset(); }

    // Kept bytes are offered only when there are some, short of the whole file, and the
    // part file could take them over; otherwise the request asks for everything.
    void offersKeptBytes_data() {
        QTest::addColumn<qint64>("keptBytes");
        QTest::addColumn<bool>("keptFileThere");
        QTest::addColumn<bool>("offers");
        QTest::addRow("a start of the body") << kKeptBytes << true << true;
        QTest::addRow("nothing kept") << qint64(0) << true << false;
        // With 1000 of 1000 bytes there is nothing left to ask for, and a range starting at 1000
        // would lie past the end. Only the claimed count changes in this row and the one before;
        // the file itself still has 400 bytes.
        QTest::addRow("the whole body") << kTotal << true << false;
        QTest::addRow("kept file gone") << kKeptBytes << false << false;
    }
    void offersKeptBytes() {
        QFETCH(qint64, keptBytes);
        QFETCH(bool, keptFileThere);
        QFETCH(bool, offers);
        if (!keptFileThere) QVERIFY(QFile::remove(keepPath()));
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1/file")));
        PartFile part(destination());
        RangeResume resume(settings(keepPath(), KeptPart{keptBytes, "\"v1\"", 7}));
        resume.open(part, request);

        QCOMPARE(resume.offered(), offers ? keptBytes : 0);
        // With 400 bytes kept the header is "bytes=400-", which has no end and so asks for
        // everything after them.
        QCOMPARE(request.rawHeader("Range"),
                 offers ? "bytes=" + QByteArray::number(keptBytes) + '-' : QByteArray());
        // If-Range makes the server send the whole file when the validator no longer matches, so
        // old and new bytes are not joined. A header that is not set reads as empty, which lets
        // one comparison cover both cases.
        QCOMPARE(request.rawHeader("If-Range"), offers ? QByteArray("\"v1\"") : QByteArray());
        // The part file exists either way; it holds the kept bytes only when they go on.
        QVERIFY(QFile::exists(part.path()));
        QCOMPARE(readAll(part.path()), offers ? QByteArray(keptBytes, 'k') : QByteArray());
        // Bytes that are offered move into the part file and leave the keep path. Bytes that are
        // not offered stay where they were.
        QCOMPARE(QFile::exists(keepPath()), keptFileThere && !offers);
    }

    // Only a 206 for exactly the rest continues; another success replaces the kept bytes;
    // anything else is asked again.
    void judgesTheAnswer_data() {
        QTest::addColumn<int>("status"); // 0: not an HTTP answer
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<RangeResume::Start>("start");
        using S = RangeResume::Start;
        QTest::addRow("206 for the rest") << 206 << QByteArray("bytes 400-999/1000") << S::Continue;
        // Spaces around the header value must not spoil the match.
        QTest::addRow("206 with spaces")
            << 206 << QByteArray(" bytes 400-999/1000 ") << S::Continue;
        QTest::addRow("206 from elsewhere") << 206 << QByteArray("bytes 0-999/1000") << S::Again;
        // The range must reach the last byte: ending at 998 would leave the file one byte short.
        QTest::addRow("206 short of the end")
            << 206 << QByteArray("bytes 400-998/1000") << S::Again;
        // A total of 1001 instead of 1000 means a different file, even though the range itself
        // fits.
        QTest::addRow("206 of a larger file")
            << 206 << QByteArray("bytes 400-999/1001") << S::Again;
        QTest::addRow("206 without a range") << 206 << QByteArray() << S::Again;
        QTest::addRow("200") << 200 << QByteArray() << S::Whole;
        // A 200 carries the body from its first byte, so a Content-Range beside it is ignored and
        // the kept bytes are replaced.
        QTest::addRow("200 with a range") << 200 << QByteArray("bytes 400-999/1000") << S::Whole;
        QTest::addRow("204") << 204 << QByteArray() << S::Whole;
        // The server refuses the range. The matching total of 1000 does not help, since no body
        // bytes come with it.
        QTest::addRow("416") << 416 << QByteArray("bytes */1000") << S::Again;
        QTest::addRow("500") << 500 << QByteArray() << S::Again;
        QTest::addRow("not HTTP") << 0 << QByteArray() << S::Again;
    }
    void judgesTheAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(RangeResume::Start, start);
        QNetworkRequest request;
        PartFile part(destination());
        const RangeResume resume = offering(request, part);
        // Makes sure the offer was really made, as the verdicts below are about an offer of 400
        // bytes.
        QCOMPARE(resume.offered(), kKeptBytes);
        // Turns the table's 0 into an empty optional, the form in which a reply without an HTTP
        // status arrives.
        const std::optional<int> answer = status ? std::optional<int>(status) : std::nullopt;
        QCOMPARE(resume.judge(answer, contentRange), start);
    }

    // What a broken transfer keeps: enough of the right body, never all of it, and only with a
    // validator a later answer can be held to.
    void keepsWhatIsWorthIt_data() {
        QTest::addColumn<bool>("resumed"); // the kept bytes were offered and continued
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("encoded");
        QTest::addColumn<QByteArray>("validator");
        QTest::addColumn<QByteArray>("keeps"); // the validator kept; empty: nothing kept
        const QByteArray v2 = "\"v2\"";
        QTest::addRow("a start") << false << qint64(500) << kTotal << false << v2 << v2;
        // The minimum from settings() is inclusive: 100 bytes are kept, and 99 in the next row are
        // not.
        QTest::addRow("just enough") << false << qint64(100) << kTotal << false << v2 << v2;
        QTest::addRow("too little") << false << qint64(99) << kTotal << false << v2 << QByteArray();
        QTest::addRow("all of it") << false << kTotal << kTotal << false << v2 << QByteArray();
        // The announced length of 1001 contradicts the expected 1000, so the bytes belong to some
        // other body.
        QTest::addRow("another file")
            << false << qint64(500) << kTotal + 1 << false << v2 << QByteArray();
        QTest::addRow("no length")
            << false << qint64(500) << qint64(-1) << false << v2 << QByteArray();
        // Positions in a compressed stream do not match those in the plain file, so a later range
        // could not continue from them.
        QTest::addRow("compressed") << false << qint64(500) << kTotal << true << v2 << QByteArray();
        QTest::addRow("no validator")
            << false << qint64(500) << kTotal << false << QByteArray() << QByteArray();
        // A continued transfer may fall back on the validator it was offered with, here "v1". The
        // same gap in a fresh transfer, one row up, keeps nothing.
        QTest::addRow("206 without a validator")
            << true << qint64(500) << kTotal << false << QByteArray() << QByteArray("\"v1\"");
        QTest::addRow("206 with its own") << true << qint64(500) << kTotal << false << v2 << v2;
    }
    void keepsWhatIsWorthIt() {
        QFETCH(bool, resumed);
        QFETCH(qint64, written);
        QFETCH(qint64, announced);
        QFETCH(bool, encoded);
        QFETCH(QByteArray, validator);
        QFETCH(QByteArray, keeps);
        QNetworkRequest request;
        PartFile part(destination());
        RangeResume resume =
            resumed ? offering(request, part) : RangeResume(settings(keepPath(), std::nullopt));
        // Without an offer nothing has opened the part file yet; in the resumed rows offering()
        // has already done so.
        if (!resumed) part.open();
        // Adds only what is missing: with 400 bytes offered and 500 wanted, 100 are written, and
        // without an offer all 500.
        part.write(QByteArray(written - resume.offered(), 'n').constData(),
                   written - resume.offered());

        // The announced length is that of the whole file, 1000, also in the resumed rows, and not
        // the 600 bytes still to come.
        const std::optional<KeptPart> kept =
            resume.keep(part, {written, announced, encoded, validator, 42});
        QCOMPARE(kept.has_value(), !keeps.isEmpty());
        if (!kept) {
            QVERIFY(QFile::exists(part.path())); // still the part file's, removed with it
            return;
        }
        QCOMPARE(kept->bytes, written);
        QCOMPARE(kept->validator, keeps);
        // The checksum is the one passed to keep(), not the 7 of the earlier offer.
        QCOMPARE(kept->crc32, quint32(42));
        // The size on disk must equal the count, or the next attempt would ask for the wrong
        // position.
        QCOMPARE(QFileInfo(keepPath()).size(), written);
        QVERIFY(!QFile::exists(part.path()));
    }

    // Resuming is off without a place to keep bytes or a size to hold them to.
    void offWithoutSettings_data() {
        QTest::addColumn<QString>("keepPath");
        QTest::addColumn<qint64>("total");
        // Everything else passed below would be worth keeping: 500 bytes, a minimum of 0 and a
        // validator. Only the missing setting can therefore be what decides.
        QTest::addRow("no keep path") << QString() << kTotal;
        // The announced length is 0 here as well, so it agrees with the setting and still must not
        // count as a match.
        QTest::addRow("no size") << QStringLiteral("kept.part") << qint64(0);
    }
    void offWithoutSettings() {
        QFETCH(QString, keepPath);
        QFETCH(qint64, total);
        const RangeResume resume({total, 0, keepPath, std::nullopt});
        QVERIFY(!resume.worthKeeping({500, total, false, "\"v1\"", 0}));
    }

    void validatorOf_data() {
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QByteArray>("lastModified");
        QTest::addColumn<QByteArray>("validator");
        const QByteArray date = "Wed, 21 Oct 2015 07:28:00 GMT";
        // A strong ETag wins over the date, and the spaces around it are removed.
        QTest::addRow("strong ETag") << QByteArray(" \"a1\" ") << date << QByteArray("\"a1\"");
        // A weak ETag does not promise identical bytes, which joining two parts needs, so the date
        // is used instead.
        QTest::addRow("weak ETag") << QByteArray("W/\"a1\"") << date << date;
        QTest::addRow("date only") << QByteArray() << (' ' + date) << date;
        // The result is empty, which keep() treats as having no validator.
        QTest::addRow("neither") << QByteArray() << QByteArray() << QByteArray();
    }
    void validatorOf() {
        QFETCH(QByteArray, etag);
        QFETCH(QByteArray, lastModified);
        QFETCH(QByteArray, validator);
        QCOMPARE(RangeResume::validatorOf(etag, lastModified), validator);
    }
};

QTEST_GUILESS_MAIN(TestRangeResume)
#include "tst_rangeresume.moc"
