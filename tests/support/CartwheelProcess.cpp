/*
 * Runs the cartwheel executable as a child process in a prepared environment and turns the result
 * into a Run. The constructor sets the program and environment, start() launches it, and finish()
 * waits for the end and gathers the output; the call operator does both in turn. The process holds
 * its own copy of the environment, so a later change to env reaches the child only after another
 * setProcessEnvironment() before start().
 */
#include "CartwheelProcess.h"

#include "FakeServices.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

Cartwheel::Cartwheel(const TestHome& home, const FakeServices* world) {
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    // Keeps the child from finding the system's programs by bare name.
    env.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (world) {
        env.insert(QStringLiteral("CARTWHEEL_GITHUB_API"),
                   world->github.url(QString()).adjusted(QUrl::RemovePath).toString());
        env.insert(QStringLiteral("CARTWHEEL_GAME_PAGE"),
                   world->store.url(QStringLiteral("/rivvet64")).toString());
    }
    process.setProcessEnvironment(env);
    process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/cartwheel"));
}

void Cartwheel::start(const QStringList& arguments) {
    process.setArguments(arguments);
    process.start();
    QVERIFY(process.waitForStarted(-1));
}

Run Cartwheel::finish(int ms) {
    Run run;
    const QByteArray what = "cartwheel " + process.arguments().join(u' ').toUtf8() + " to end";
    QElapsedTimer clock;
    clock.start();
    const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    detail::logWait(clock.elapsed(), what.constData());
    if (!ended) {
        if (ms == patienceMs())
            qWarning("%s", patienceSpent(what.constData()).constData());
        else
            qWarning("gave up after %d ms waiting for %s", ms, what.constData());
        process.kill();
        process.waitForFinished();
        // Still holds the default code -1 and empty output, even if the child had printed
        // something.
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    // Blank lines are dropped: "a\n\nb\n" becomes {"a", "b"}.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run Cartwheel::operator()(const QStringList& arguments, int ms) {
    start(arguments);
    return finish(ms);
}
