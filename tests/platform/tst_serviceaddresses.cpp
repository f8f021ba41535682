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
        if (!env.isEmpty()) environment.insert(QStringLiteral("CARTWHEEL_GITHUB_API"), env);
        environment.insert(QStringLiteral("CARTWHEEL_GAME_PAGE"),
                           QStringLiteral("http://127.0.0.1:5/rivvet64"));
        const ServiceAddresses a = ServiceAddresses::resolve(environment, args);
        QCOMPARE(a.githubApi, QUrl(githubApi));
        QCOMPARE(a.gamePage, QUrl(QStringLiteral("http://127.0.0.1:5/rivvet64")));
        QCOMPARE(a.aresSite, QUrl(QStringLiteral("https://ares-emu.net")));
    }
};

QTEST_GUILESS_MAIN(TestServiceAddresses)
#include "tst_serviceaddresses.moc"
