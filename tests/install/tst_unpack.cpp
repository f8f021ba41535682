// How the installer runs the unpacking program and reads its end: stand-in programs with
// ditto's contract play every outcome.
#include "errors/AppError.h"
#include "install/AresInstaller.h"
#include "platform/PlatformError.h"
#include "support/DiskState.h"
#include "support/ExpectPlatformError.h"
#include "support/RunTask.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The rows compare against these exact texts, so a change of wording in the installer has to be
// repeated here.
const QString kDiskFull = QStringLiteral("Your disk is full. Free some space and try again.");
const QString kDamaged = QStringLiteral("Could not unpack Ares. The download may be damaged.");

// Turns a task without a result into one that yields true. An exception thrown by `task` leaves at
// the co_await, before co_return, so a value in the outcome means that unpacking succeeded. The
// task is taken by value and so lives in this coroutine's own frame while it is awaited.
QCoro::Task<bool> finished(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return true;
}

TaskOutcome<bool> unpackWith(const QString& program, const QString& archive,
                             const QString& destination) {
    return runTask(finished(AresInstaller::unzipWith(program, archive, destination)));
}

} // namespace

class TestUnpack : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A stand-in that records its arguments, writes `stderrBytes` and ends with `body`.
    QString tool(const QByteArray& stderrBytes, const QByteArray& body) {
        const QString path = m_dir.filePath("tool");
        // For a script, $0 is the path it was started by, so the arguments land in "tool.args"
        // beside it, one per line, where the test reads them back.
        QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n";
        // The expected details hold only what went to standard error, so this line would show up
        // as a mismatch if standard output were mixed in.
        script += "printf 'to stdout\\n'\n";
        if (!stderrBytes.isEmpty()) {
            script += "printf '";
            // Each byte becomes an octal escape, so quotes, percent signs and raw bytes pass
            // through the shell's printf unharmed: 0xc3 is 195, written \303. The loop variable
            // must be unsigned, because a signed 0xc3 would be -61 and give an escape with a minus
            // sign.
            for (unsigned char c : stderrBytes)
                script += "\\" + QByteArray::number(c, 8);
            script += "' >&2\n";
        }
        script += body + '\n';
        if (!writeFile(path, script)) return {};
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        QVERIFY(m_dir.isValid());
    }

    void readsTheOutcome_data() {
        QTest::addColumn<QByteArray>("stderrBytes");
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<QString>("message"); // empty: success
        QTest::addColumn<QString>("details");
        // Text on standard error alone is no failure: with exit status 0 the task must end without
        // an exception.
        QTest::newRow("success, with chatter")
            << QByteArray("note\n") << QByteArray("exit 0") << QString() << QString();
        QTest::newRow("full disk") << QByteArray("ditto: Couldn't write: No space left on device\n")
                                   << QByteArray("exit 1") << kDiskFull
                                   << "ditto: Couldn't write: No space left on device\n";
        // Together with the row before, this pins the match to the words "no space" in any letter
        // case, wherever they stand in the text.
        QTest::newRow("full disk, other letter case")
            << QByteArray("NO SPACE on volume\n") << QByteArray("exit 1") << kDiskFull
            << "NO SPACE on volume\n";
        QTest::newRow("other failure")
            << QByteArray("ditto: bad zip \xc3\xa9\n") << QByteArray("exit 1") << kDamaged
            << QString::fromUtf8("ditto: bad zip \xc3\xa9\n");
        QTest::newRow("silent failure")
            << QByteArray() << QByteArray("exit 3") << kDamaged << QString();
        // 0xff and 0xfe cannot occur in UTF-8. The whole text is then dropped: the details are
        // empty, and the readable "no space" after them does not count as a full disk.
        QTest::newRow("not UTF-8")
            << QByteArray("\xff\xfe no space\n") << QByteArray("exit 1") << kDamaged << QString();
        // The shell kills itself and so has no exit status; what it wrote before that must still
        // reach the details.
        QTest::newRow("killed") << QByteArray("dying\n") << QByteArray("kill -9 $$") << kDamaged
                                << "dying\n";
        const QByteArray lots = QByteArray("x").repeated(300 * 1024);
        QTest::newRow("more than a pipe holds")
            << lots << QByteArray("exit 1") << kDamaged << QString::fromUtf8(lots);
    }
    void readsTheOutcome() {
        QFETCH(QByteArray, stderrBytes);
        QFETCH(QByteArray, ending);
        QFETCH(QString, message);
        QFETCH(QString, details);
        const QString program = tool(stderrBytes, ending);
        QVERIFY(!program.isEmpty());

        const auto outcome = unpackWith(program, "/some/ares.zip", "/some/Ares-new");
        QVERIFY(outcome.finished);
        QCOMPARE(readFile(program + ".args"),
                 QByteArray("-x\n-k\n/some/ares.zip\n/some/Ares-new\n"));
        if (message.isEmpty()) {
            QVERIFY(outcome.value.has_value());
            return;
        }
        const auto error = outcome.errorAs<AppError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->message(), message);
        QCOMPARE(error->details(), details);
    }

    void startFailureIsThePlatformsError_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("code");
        // Must stay ahead of the next row: m_dir is shared by all rows, and that row leaves
        // "not-a-tool" on the disk.
        QTest::newRow("missing program") << false << ENOENT;
        QTest::newRow("not executable") << true << EACCES;
    }
    void startFailureIsThePlatformsError() {
        QFETCH(bool, exists);
        QFETCH(int, code);
        const QString program = m_dir.filePath("not-a-tool");
        if (exists) QVERIFY(writeFile(program, "#!/bin/sh\n"));
        QElapsedTimer clock;
        clock.start();
        const auto outcome = unpackWith(program, "/some/ares.zip", "/some/Ares-new");
        QVERIFY(outcome.finished);
        // A start that waits for its time-out takes 30 s; no load makes a failed exec take 20.
        QVERIFY2(clock.elapsed() < 20000, "a failed start must not wait for a time-out");
        QVERIFY(expectPlatformError(outcome, ErrorDomain::posix, code));
    }
};

QTEST_GUILESS_MAIN(TestUnpack)
#include "tst_unpack.moc"
