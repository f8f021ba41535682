// Where the program looks for cartwheel-unzip: installed layout first, then the build tree's.
#include "install/AresInstaller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void makeProgram(const QString& path, bool executable) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}
} // namespace

class TestUnzipLocation : public QObject {
    Q_OBJECT
private slots:
    void findsTheInstalledHelperOrTheOneBeside() {
        QTemporaryDir prefix;
        const QString bin = prefix.path() + QStringLiteral("/bin");
        const QString beside = bin + QStringLiteral("/cartwheel-unzip");
        const QString installed =
            prefix.path() + QStringLiteral("/libexec/cartwheel/cartwheel-unzip");
        QDir().mkpath(bin);

        // Nothing there: the build tree's name, so that an error names a real place to look.
        QCOMPARE(AresInstaller::unzipProgramFor(bin), beside);
        makeProgram(beside, true);
        QCOMPARE(AresInstaller::unzipProgramFor(bin), beside);
        // A file that cannot run is not the helper.
        makeProgram(installed, false);
        QCOMPARE(AresInstaller::unzipProgramFor(bin), beside);
        QFile(installed).setPermissions(QFile(installed).permissions() | QFileDevice::ExeOwner);
        QCOMPARE(AresInstaller::unzipProgramFor(bin), installed);
    }

    // The window's program runs from the helpers folder itself and finds the unpacker there.
    void findsTheHelperBesideAProgramInTheHelpersFolder() {
        QTemporaryDir prefix;
        const QString helpers = prefix.path() + QStringLiteral("/libexec/cartwheel");
        const QString unzip = helpers + QStringLiteral("/cartwheel-unzip");
        makeProgram(unzip, true);
        QCOMPARE(AresInstaller::unzipProgramFor(helpers), unzip);
    }
};

QTEST_GUILESS_MAIN(TestUnzipLocation)
#include "tst_unziplocation.moc"
