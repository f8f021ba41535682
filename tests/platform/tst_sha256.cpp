/*
 * Checks the Sha256 class against published digests and against itself. The order of calls is add,
 * as often as needed, then a finish, after which the same object takes new input. hexOf does this
 * in one piece and serves as the yardstick for input given in pieces.
 */
#include "platform/Sha256.h"

#include <QTest>

class TestSha256 : public QObject {
    Q_OBJECT

    static QString hexOf(const QByteArray& input) {
        Sha256 hash;
        hash.add(input);
        return hash.finishHex();
    }

private slots:
    void knownDigests_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("digest");
        QTest::addRow("empty")
            << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::addRow("abc") << QByteArray("abc")
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        // The 56 bytes fit in one 64-byte block, but the padding needs at least 9 more, and 56 + 9
        // = 65 spills into a second block.
        QTest::addRow("two blocks")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
        QTest::addRow("a million a")
            << QByteArray(1000000, 'a')
            << "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    }
    void knownDigests() {
        QFETCH(QByteArray, input);
        QFETCH(QString, digest);
        QCOMPARE(hexOf(input), digest);
    }

    // Pieces of every size, across block borders, give the digest of the whole.
    void chunkedEqualsWhole() {
        // 200003 is 3125 blocks of 64 bytes and 3 bytes more, so the end never falls on a block
        // border.
        QByteArray input(200003, Qt::Uninitialized);
        // The product alone would repeat its low byte every 256 positions; the shifted term varies
        // the pattern, so that swapped or repeated blocks would show.
        for (qsizetype i = 0; i < input.size(); ++i)
            input[i] = char((i * 131) ^ (i >> 7));
        // The sizes lie below, at and above the block of 64. With 100001 the input comes as
        // 100001, 100001 and 1 bytes.
        for (qsizetype piece : {1, 3, 63, 64, 65, 4096, 100001}) {
            Sha256 hash;
            for (qsizetype at = 0; at < input.size(); at += piece)
                hash.add(input.constData() + at, qMin(piece, input.size() - at));
            QCOMPARE(hash.finishHex(), hexOf(input));
        }
    }

    void startsOverAfterFinish() {
        Sha256 hash;
        hash.add(QByteArray("something else"));
        // The digest is dropped on purpose: only its side effect matters, which is to clear
        // "something else" before "abc" is added.
        hash.finish();
        hash.add(QByteArray("abc"));
        QCOMPARE(hash.finishHex(), hexOf("abc"));
    }
};

QTEST_GUILESS_MAIN(TestSha256)
#include "tst_sha256.moc"
