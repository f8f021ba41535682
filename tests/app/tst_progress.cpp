#include "TestHome.h"
#include "app/AppModel.h"
#include "app/ByteFormat.h"
#include "support/Patience.h"

#include <QtTest>

using namespace std::chrono_literals;

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    void byteFormat_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "Zero KB";
        QTest::newRow("one") << qint64(1) << "1 byte";
        QTest::newRow("bytes") << qint64(532) << "532 bytes";
        QTest::newRow("1 KB") << qint64(1000) << "1 KB";
        QTest::newRow("KB rounds") << qint64(1500) << "2 KB";
        QTest::newRow("16 MB") << qint64(16000000) << "16 MB";
        QTest::newRow("16.8 MB") << qint64(16800000) << "16.8 MB";
        QTest::newRow("80 MB") << qint64(80012345) << "80 MB";
        QTest::newRow("GB") << qint64(1234567890) << "1.23 GB";
        QTest::newRow("MB rounds up to GB") << qint64(999990000) << "1 GB";
    }
    void byteFormat() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ByteFormat::file(bytes), text);
    }

    void fractionAndLine() {
        TestHome home;
        AppModel model;
        const auto t0 = AppModel::Clock::now();
        model.beginProgress(t0);
        model.progress(4000000, 16000000, t0 + 100ms);
        QCOMPARE(model.fraction().value_or(-1), 0.25);
        // No speed in the first half second.
        QCOMPARE(model.detailLine(), QStringLiteral("4 MB of 16 MB"));

        model.progress(8000000, 16000000, t0 + 1000ms);
        QCOMPARE(model.detailLine(), QStringLiteral("8 MB of 16 MB \u00B7 8 MB/s"));

        // Under half a second later: the last speed is shown again, also without a total.
        model.progress(9000000, -1, t0 + 1200ms);
        QVERIFY(!model.fraction());
        QCOMPARE(model.detailLine(), QStringLiteral("9 MB \u00B7 8 MB/s"));

        // The next speed covers only the interval since the last computation.
        model.progress(9500000, 0, t0 + 2000ms);
        QCOMPARE(model.detailLine(), QStringLiteral("9.5 MB \u00B7 1.5 MB/s"));
    }

    void fullBarAndZeroSpeed() {
        TestHome home;
        AppModel model;
        const auto t0 = AppModel::Clock::now();
        model.beginProgress(t0);
        model.progress(1000, 1000, t0 + 600ms);
        QCOMPARE(model.fraction().value_or(-1), 1.0);
        model.progress(1500, 1000, t0 + 700ms);
        QCOMPARE(model.fraction().value_or(-1), 1.0);
        QCOMPARE(model.detailLine(), QStringLiteral("2 KB of 1 KB \u00B7 2 KB/s"));
        // Exactly half a second since the last computation is enough.
        model.progress(3000, 4000, t0 + 1100ms);
        QCOMPARE(model.detailLine(), QStringLiteral("3 KB of 4 KB \u00B7 4 KB/s"));
        // Nothing new for half a second, or a count that went back: zero per second.
        model.progress(2000, 1000, t0 + 1600ms);
        QCOMPARE(model.detailLine(), QStringLiteral("2 KB of 1 KB \u00B7 Zero KB/s"));
    }

    void beginProgressStartsOver() {
        TestHome home;
        AppModel model;
        const auto t0 = AppModel::Clock::now();
        model.beginProgress(t0);
        model.progress(5000, 10000, t0 + 1s);
        model.beginProgress(t0 + 2s);
        QVERIFY(!model.fraction());
        QCOMPARE(model.detailLine(), QString());
        model.progress(1000, 10000, t0 + 2100ms);
        QCOMPARE(model.detailLine(), QStringLiteral("1 KB of 10 KB"));
    }

    // The last report of one download may still be on its way when the next stage begins: it
    // must not show that stage the finished download's sizes.
    void aLateReportOfAFinishedDownloadIsDropped() {
        TestHome home;
        AppModel model;
        model.beginProgress();
        ProgressCallback first = model.progressCallback();
        first(33000, 33000);
        model.beginProgress(); // the next download
        ProgressCallback second = model.progressCallback();
        QCoreApplication::processEvents();
        QVERIFY(!model.fraction());
        QCOMPARE(model.detailLine(), QString());
        second(1000, 10000);
        first(33000, 33000);
        QTRY_COMPARE(model.detailLine(), QStringLiteral("1 KB of 10 KB"));
        QCoreApplication::processEvents();
        QCOMPARE(model.detailLine(), QStringLiteral("1 KB of 10 KB"));
    }

    void callbackPostsAndIgnoresAGoneModel() {
        TestHome home;
        auto* model = new AppModel;
        ProgressCallback report = model->progressCallback();
        report(250, 1000);
        QVERIFY(!model->fraction()); // posted, not applied yet
        WAIT_COMPARE(model->fraction().value_or(-1), 0.25);
        delete model;
        report(500, 1000); // must not touch the deleted model
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
