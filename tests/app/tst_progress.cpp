/*
 * Feeds byte counts with made-up times to a progress meter and checks the fraction, text, speed
 * and time left that come out. The table tests work on ByteFormat and ProgressMeter alone; the
 * later ones go through AppModel, which holds such a meter and passes its changes on as signals.
 * Reports reach the model either directly through progress() or through a callback that posts them
 * to the event loop. Each begin or end gives the meter a new run number, and a posted report from
 * an earlier run must change nothing.
 */
#include "TestHome.h"
#include "app/AppModel.h"
#include "app/ByteFormat.h"
#include "app/ProgressMeter.h"
#include "support/Patience.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// One report, `ms` after begin().
struct Sample {
    // Counted from the first begin() even after a `kBegin` row: in the restarted samples 2100
    // means 100 ms after the begin at 2000.
    int ms;
    qint64 written;
    // Both -1 and 0 stand for an unknown total, and neither may give a fraction.
    qint64 expected;
};
using Samples = QList<Sample>;
constexpr qint64 kBegin = -1; // as `written`: begin() again at that time
} // namespace
// The data table keeps its cells as Qt meta types, so the list type has to be declared as one. The
// macro specializes a Qt template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Samples)

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    // Units step by 1000, not 1024. The rows fix the precision for each unit: KB whole, MB with at
    // most one decimal, GB with at most two, and trailing zeros dropped, so 80012345 gives "80 MB"
    // and not "80.0 MB".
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
        // 999.99 MB would round to 1000 MB at one decimal, so the unit has to be chosen with the
        // rounding in mind.
        QTest::newRow("MB rounds up to GB") << qint64(999990000) << "1 GB";
    }
    void byteFormat() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ByteFormat::file(bytes), text);
    }

    // The meter after a run of reports, each at its time since begin(); a row of `kBegin`
    // starts the download over at that time.
    void meter_data() {
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<double>("fraction"); // -1: none
        QTest::addColumn<QString>("detail");
        QTest::addColumn<double>("speed");       // bytes per second, -1: none yet
        QTest::addColumn<double>("secondsLeft"); // -1: none
        const Samples first{{100, 4000000, 16000000}};
        QTest::newRow("no speed in the first half second")
            << first << 0.25 << "4 MB of 16 MB" << -1.0 << -1.0;
        // The speed is 8000000 bytes over the full 1000 ms since begin(), not the 4000000 bytes
        // since the report at 100 ms, which came too early to set a speed.
        const Samples second = first + Samples{{1000, 8000000, 16000000}};
        QTest::newRow("the first speed covers all since the start")
            << second << 0.5 << "8 MB of 16 MB \u00B7 8 MB/s" << 8e6 << -1.0;
        const Samples third = second + Samples{{1200, 9000000, -1}};
        QTest::newRow("under half a second later the last speed stays, also without a total")
            << third << -1.0 << "9 MB \u00B7 8 MB/s" << 8e6 << -1.0;
        // Measured from the report at 1000 ms, which set the last speed: 1500000 bytes in one
        // second. The report at 1200 ms set none, so it does not start a new interval.
        QTest::newRow("the next speed covers only the interval since the last")
            << third + Samples{{2000, 9500000, 0}} << -1.0 << "9.5 MB \u00B7 1.5 MB/s" << 1.5e6
            << -1.0;

        // 1000 bytes in 0.6 s are about 1667 bytes per second, which the text rounds to 2 KB/s.
        const Samples full{{600, 1000, 1000}};
        QTest::newRow("full bar") << full << 1.0 << "1 KB of 1 KB \u00B7 2 KB/s" << 1000 / 0.6
                                  << -1.0;
        const Samples over = full + Samples{{700, 1500, 1000}};
        QTest::newRow("more than expected is still a full bar")
            << over << 1.0 << "2 KB of 1 KB \u00B7 2 KB/s" << 1000 / 0.6 << -1.0;
        // From 600 ms to 1100 ms the count rose from 1000 to 3000, so 2000 bytes in 0.5 s give
        // 4000 per second, and the missing 1000 bytes take 0.25 s. The report at 700 ms, only 100
        // ms after a speed, does not count as a starting point.
        const Samples halfSecond = over + Samples{{1100, 3000, 4000}};
        QTest::newRow("exactly half a second since the last speed is enough")
            << halfSecond << 0.75 << "3 KB of 4 KB \u00B7 4 KB/s" << 4000.0 << 0.25;
        // A negative difference must not show as a negative speed, and with a speed of zero no
        // time left can be worked out.
        QTest::newRow("a count that went back is zero per second")
            << halfSecond + Samples{{1600, 2000, 4000}} << 0.5 << "2 KB of 4 KB \u00B7 Zero KB/s"
            << 0.0 << -1.0;
        QTest::newRow("nothing new for half a second is zero per second")
            << halfSecond + Samples{{1600, 3000, 4000}} << 0.75 << "3 KB of 4 KB \u00B7 Zero KB/s"
            << 0.0 << -1.0;

        const Samples restarted{{1000, 5000, 10000}, {2000, kBegin, 0}};
        QTest::newRow("begin shows nothing") << restarted << -1.0 << "" << -1.0 << -1.0;
        QTest::newRow("begin measures the speed afresh")
            << restarted + Samples{{2100, 1000, 10000}} << 0.1 << "1 KB of 10 KB" << -1.0 << -1.0;

        // A resumed download reports what it had at once: the first speed counts that too, so
        // the time left waits for one measured between reports.
        const Samples resumed{{100, 8000000, 16000000}, {600, 9000000, 16000000}};
        // 9000000 bytes over 0.6 s give 15 MB/s, although only 1000000 of them arrived between the
        // two reports.
        QTest::newRow("resumed: no time left from the first speed")
            << resumed << 0.5625 << "9 MB of 16 MB \u00B7 15 MB/s" << 15e6 << -1.0;
        // Now 1000000 bytes in 0.5 s give 2 MB/s, and the 6000000 still missing take 3 s.
        QTest::newRow("resumed: time left at the speed between reports")
            << resumed + Samples{{1100, 10000000, 16000000}} << 0.625
            << "10 MB of 16 MB \u00B7 2 MB/s" << 2e6 << 3.0;
        QTest::newRow("no time left once all is there")
            << resumed + Samples{{1100, 16000000, 16000000}} << 1.0
            << "16 MB of 16 MB \u00B7 14 MB/s" << 14e6 << -1.0;
        QTest::newRow("no time left without a total")
            << resumed + Samples{{1100, 10000000, -1}} << -1.0 << "10 MB \u00B7 2 MB/s" << 2e6
            << -1.0;
    }
    void meter() {
        QFETCH(Samples, samples);
        QFETCH(double, fraction);
        QFETCH(QString, detail);
        QFETCH(double, speed);
        QFETCH(double, secondsLeft);
        // Every time is derived from this one reading and handed in, so the rows need no waiting
        // and do not depend on how fast the test runs.
        const auto t0 = ProgressMeter::Clock::now();
        ProgressMeter meter(t0 - 1h); // made long before: begin() is what counts
        meter.begin(t0);
        for (const Sample& sample : samples) {
            const auto at = t0 + std::chrono::milliseconds(sample.ms);
            // Only `written` marks a restart; a -1 in `expected` is an ordinary report without a
            // total.
            if (sample.written == kBegin)
                meter.begin(at);
            else
                meter.report(sample.written, sample.expected, at);
        }
        // value_or(-1) turns a missing value into the table's -1. QCOMPARE allows doubles a tiny
        // difference, which the speeds divided by 0.6 may need.
        QCOMPARE(meter.fraction().value_or(-1), fraction);
        QCOMPARE(meter.detailLine(), detail);
        QCOMPARE(meter.bytesPerSecond().value_or(-1), speed);
        QCOMPARE(meter.secondsLeft().value_or(-1), secondsLeft);
    }

    // Every begin and end is a run of its own, so a report can be told from a late one.
    void runChangesAtBeginAndEnd() {
        ProgressMeter meter;
        const quint64 made = meter.run();
        meter.begin(ProgressMeter::Clock::now());
        const quint64 begun = meter.run();
        meter.report(500, 1000, ProgressMeter::Clock::now());
        QCOMPARE(meter.run(), begun);
        meter.end();
        // All three numbers must differ: if end() went back to the number from before begin(), a
        // report from that earlier time would pass as current.
        QVERIFY(made != begun && meter.run() != begun && meter.run() != made);
        QVERIFY(!meter.fraction());
        QCOMPARE(meter.detailLine(), QString());
    }

    // The model shows its meter, and tells the window at every change.
    void modelPublishesTheMeter() {
        TestHome home;
        AppModel model;
        QSignalSpy fraction(&model, &AppModel::fractionChanged);
        QSignalSpy detail(&model, &AppModel::detailLineChanged);
        const auto t0 = AppModel::Clock::now();
        model.beginProgress(t0);
        model.progress(4000000, 16000000, t0 + 100ms);
        QCOMPARE(model.fraction().value_or(-1), 0.25);
        QCOMPARE(model.detailLine(), QStringLiteral("4 MB of 16 MB"));
        QCOMPARE(model.property("fraction").toDouble(), 0.25);
        model.progress(8000000, 16000000, t0 + 1000ms);
        QCOMPARE(model.detailLine(), model.progressMeter().detailLine());
        QCOMPARE(model.detailLine(), QStringLiteral("8 MB of 16 MB \u00B7 8 MB/s"));
        // One signal for the begin and one for each of the two reports.
        QCOMPARE(fraction.size(), 3);
        QCOMPARE(detail.size(), 3);
        model.beginProgress(t0 + 2s);
        QVERIFY(!model.fraction());
        // A missing fraction reaches property readers as an invalid QVariant, not as 0, so that it
        // can be told from a download that has just begun.
        QVERIFY(!model.property("fraction").isValid());
        QCOMPARE(model.detailLine(), QString());
        QCOMPARE(detail.size(), 4);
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
        // Delivers the first download's report, which was posted before the second begin but is
        // only handled now.
        QCoreApplication::processEvents();
        QVERIFY(!model.fraction());
        QCOMPARE(model.detailLine(), QString());
        second(1000, 10000);
        // Posted after the current run's report, so if it were applied it would overwrite the 1
        // KB.
        first(33000, 33000);
        WAIT_COMPARE(model.detailLine(), QStringLiteral("1 KB of 10 KB"));
        // The wait above may end as soon as the second callback's report is applied; this lets the
        // late one arrive too before the text is compared again.
        QCoreApplication::processEvents();
        QCOMPARE(model.detailLine(), QStringLiteral("1 KB of 10 KB"));
    }

    // The callback may outlive its model, so the model lives on the heap here and is deleted while
    // the callback still exists.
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

// Needs no window system, but it does create the application object through which the posted
// reports are delivered.
QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
