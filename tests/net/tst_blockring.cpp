#include "support/Patience.h"
#include "support/SomeBytes.h"

#include "net/BackgroundHash.h"
#include "net/BlockRing.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TestBlockRing : public QObject {
    Q_OBJECT

private slots:
    // However many blocks go through, only the ring's own ones come out, each empty.
    void blocksAreReused() {
        BlockRing ring(3, 64);
        std::set<const char*> seen;
        BlockRing::Block held = ring.take();
        for (int i = 0; i < 100; ++i) {
            BlockRing::Block block = ring.take();
            QVERIFY(block);
            QCOMPARE(block.size(), 0);
            QCOMPARE(block.capacity(), 64);
            block.setSize(64);
            seen.insert(block.constData());
            if (i % 3 == 0) held = std::move(block); // let go of another one now and then
        }
        QVERIFY(!seen.contains(nullptr));
        QCOMPARE(seen.size(), size_t(2)); // only as many as were in use at once
        held.reset();
        QCOMPARE(ring.freeCount(), 3);
    }

    // Shared by the writer and the hash, a block comes back only when both let go.
    void aSharedBlockComesBackWhenEveryHolderLetsGo() {
        BlockRing ring(1, 16);
        BlockRing::Block writer = ring.take();
        BlockRing::Block hasher = writer;
        writer.reset();
        QCOMPARE(ring.freeCount(), 0);
        QVERIFY(!ring.take());
        BlockRing::Block moved = std::move(hasher);
        QVERIFY(!hasher);
        QCOMPARE(ring.freeCount(), 0);
        moved.reset();
        QCOMPARE(ring.freeCount(), 1);
        QVERIFY(ring.take());
    }

    // With every block busy the reader gets none, and hears once when one comes back.
    void nothingToTakeWhileEveryBlockIsBusy() {
        std::atomic<int> wakeUps = 0;
        BlockRing ring(2, 16, [&wakeUps] { ++wakeUps; });
        BlockRing::Block first = ring.take();
        BlockRing::Block second = ring.take();
        QVERIFY(first && second);
        QVERIFY(!ring.take());
        QVERIFY(!ring.take());
        QCOMPARE(wakeUps.load(), 0);
        std::thread([block = std::move(first)]() mutable { block.reset(); }).join();
        QCOMPARE(wakeUps.load(), 1); // once, though asked twice
        second.reset();
        QCOMPARE(wakeUps.load(), 1); // nobody was waiting for this one
        QVERIFY(ring.take());
    }

    void takeWaitingWaitsForABlockToComeBack() {
        BlockRing ring(1, 16);
        BlockRing::Block held = ring.take();
        std::atomic<bool> released = false;
        std::thread other([&] {
            released = true;
            held.reset();
        });
        BlockRing::Block next = ring.takeWaiting();
        QVERIFY(next);
        QVERIFY(released);
        other.join();
    }

    // Pieces of every size through a ring far smaller than the body, each shared with the hash
    // while the reader still holds it: a block handed out again too early would change the
    // bytes under the hash.
    void digestOfABodyThatWrapsManyTimes() {
        const QByteArray body = someBytes(1024 * 1024 + 123, 7);
        BlockRing ring(3, 1000);
        BackgroundHash hash;
        quint64 checksum = 0;
        qsizetype piece = 1;
        for (qsizetype at = 0; at < body.size(); piece = piece % 1009 + 1) {
            BlockRing::Block block = ring.takeWaiting();
            const qsizetype size = std::min({piece, block.capacity(), body.size() - at});
            std::memcpy(block.data(), body.constData() + at, size_t(size));
            block.setSize(size);
            at += size;
            hash.add(block);
            for (qsizetype i = 0; i < block.size(); ++i) // the writer's use of the same bytes
                checksum += quint8(block.constData()[i]);
        }
        quint64 expected = 0;
        for (const char byte : body)
            expected += quint8(byte);
        QCOMPARE(checksum, expected);
        QCOMPARE(hash.result().value_or(QString()),
                 QString::fromLatin1(
                     QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(ring.freeCount(), ring.count());
    }

    // A download given up while the hash is busy: every queued block comes back at once, and
    // the worker thread ends as soon as what it holds lets it.
    void droppingTheHashMidwayGivesEveryBlockBack() {
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("held")));
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        // Both ends open here: the worker's read of the prefix waits until this is closed.
        const int bothEnds = ::open(fifo.constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(bothEnds >= 0);
        std::atomic<int> wakeUps = 0;
        BlockRing ring(4, 64, [&wakeUps] { ++wakeUps; });
        auto hash = std::make_unique<BackgroundHash>();
        hash->addFilePrefix(QFile::decodeName(fifo), 1);
        for (int i = 0; i < ring.count(); ++i) {
            BlockRing::Block block = ring.take();
            block.setSize(block.capacity());
            hash->add(std::move(block));
        }
        QVERIFY(!ring.take());

        std::thread dropping([&hash] { hash.reset(); });
        WAIT_COMPARE(wakeUps.load(), 1);
        QCOMPARE(ring.freeCount(), ring.count());
        ::close(bothEnds); // the worker's read ends, and with it the worker
        dropping.join();
        QVERIFY(!hash);
    }
};

QTEST_GUILESS_MAIN(TestBlockRing)
#include "tst_blockring.moc"
