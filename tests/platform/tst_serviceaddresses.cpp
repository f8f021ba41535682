/*
 * Checks where the addresses of the services come from: a command line option first, then an
 * environment variable, then a built-in default. Each test builds a small environment from its
 * row, hands it with the arguments to ServiceAddresses::resolve and compares the result. The
 * repository for Linux releases has a form to keep as well, so a malformed value is passed over
 * for the next source, and environmentProblem reports one that came from the environment.
 */
#include "platform/ServiceAddresses.h"

#include <QtTest>

class TestServiceAddresses : public QObject {
    Q_OBJECT
private slots:
    void optionBeatsEnvironmentBeatsDefault_data() {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("githubApi");
        QTest::newRow("default") << QString() << QStringList() << "https://api.github.com";
        QTest::newRow("environment")
            << "http://127.0.0.1:9" << QStringList() << "http://127.0.0.1:9";
        // The option stands after a command word and still counts: resolve looks through the
        // arguments by itself and takes the whole list.
        QTest::newRow("option") << "http://127.0.0.1:9"
                                << QStringList{"play", "--github-api", "http://127.0.0.1:7"}
                                << "http://127.0.0.1:7";
        QTest::newRow("option with =")
            << QString() << QStringList{"--github-api=http://127.0.0.1:8", "status"}
            << "http://127.0.0.1:8";
    }
    void optionBeatsEnvironmentBeatsDefault() {
        QFETCH(QString, env);
        QFETCH(QStringList, args);
        QFETCH(QString, githubApi);
        QProcessEnvironment environment;
        // An empty column leaves the variable unset instead of setting it to nothing, so the
        // default row tests a truly absent variable.
        if (!env.isEmpty()) environment.insert(QStringLiteral("CARTWHEEL_GITHUB_API"), env);
        // The game page is set in every row and the ares site in none. The comparisons below thus
        // show that each address is settled on its own, whatever source the GitHub address came
        // from.
        environment.insert(QStringLiteral("CARTWHEEL_GAME_PAGE"),
                           QStringLiteral("http://127.0.0.1:5/rivvet64"));
        const ServiceAddresses a = ServiceAddresses::resolve(environment, args);
        QCOMPARE(a.githubApi, QUrl(githubApi));
        QCOMPARE(a.gamePage, QUrl(QStringLiteral("http://127.0.0.1:5/rivvet64")));
        QCOMPARE(a.aresSite, QUrl(QStringLiteral("https://ares-emu.net")));
    }

    // The last column speaks of the environment alone. A bad value there gives the fallback and a
    // problem text; a bad option gives no problem text.
    void linuxReleasesRepository_data() {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("repository");
        QTest::addColumn<bool>("environmentProblem");
        const QString fallback = QStringLiteral("pkgforge-dev/ares-emu-appimage");
        QTest::newRow("default") << QString() << QStringList() << fallback << false;
        QTest::newRow("environment")
            << "env-owner/ares" << QStringList() << "env-owner/ares" << false;
        QTest::newRow("option") << "env-owner/ares"
                                << QStringList{"--linux-releases", "opt-owner/ares.app-image_2"}
                                << "opt-owner/ares.app-image_2" << false;
        QTest::newRow("option with =")
            << QString() << QStringList{"--linux-releases=a/b"} << "a/b" << false;
        // Values that are not OWNER/NAME never reach the request path.
        QTest::newRow("no name") << "owner" << QStringList() << fallback << true;
        // As part of a request path, the dots would lead out of the repository's place.
        QTest::newRow("path climbing") << "../../x" << QStringList() << fallback << true;
        // This has the right number of parts, so counting slashes is not enough; the name itself
        // has to be refused.
        QTest::newRow("name ..") << "owner/.." << QStringList() << fallback << true;
        QTest::newRow("three parts") << "a/b/c" << QStringList() << fallback << true;
        QTest::newRow("query") << "a/b?x=1" << QStringList() << fallback << true;
        // A pattern that ends in "$" also matches just before a final line feed, so this row needs
        // a stricter end of text.
        QTest::newRow("trailing line feed") << "a/b\n" << QStringList() << fallback << true;
        // The two parts follow different rules: an underscore is fine in the name, as in
        // "ares.app-image_2" above, but not in the owner.
        QTest::newRow("owner with underscore") << "a_b/c" << QStringList() << fallback << true;
        // The malformed option is skipped and the next source in line, here a good variable, is
        // used instead of the default.
        QTest::newRow("bad option keeps environment")
            << "env-owner/ares" << QStringList{"--linux-releases", "x"} << "env-owner/ares"
            << false;
    }
    void linuxReleasesRepository() {
        QFETCH(QString, env);
        QFETCH(QStringList, args);
        QFETCH(QString, repository);
        QFETCH(bool, environmentProblem);
        QProcessEnvironment environment;
        if (!env.isEmpty()) environment.insert(QStringLiteral("CARTWHEEL_LINUX_RELEASES"), env);
        QCOMPARE(ServiceAddresses::resolve(environment, args).linuxReleases, repository);
        // environmentProblem gets no arguments, which is why an option cannot hide or cause a
        // problem here.
        QCOMPARE(!ServiceAddresses::environmentProblem(environment).isEmpty(), environmentProblem);
    }
};

QTEST_GUILESS_MAIN(TestServiceAddresses)
#include "tst_serviceaddresses.moc"
