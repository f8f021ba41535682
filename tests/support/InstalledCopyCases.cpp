/*
 * Supplies the rows of a data-driven test and turns each row's "installed" name into files in the
 * support folder.
 */
#include "InstalledCopyCases.h"

#include "FakeAres.h"
#include "install/Paths.h"

#include <QDir>
#include <QTest>

void addInstalledCopyRows() {
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("kept");
    QTest::newRow("nothing installed") << "nothing" << false;
    QTest::newRow("a copy that runs") << "runs" << true;
    QTest::newRow("a copy without its program") << "no program" << false;
}

bool layOutInstalledCopy(const QString& installed) {
    if (installed == QStringLiteral("runs")) makeFakeAres(Paths::inSupport(Paths::aresName));
    // Creates the bundle's folders but no program inside.
    if (installed == QStringLiteral("no program"))
        return QDir().mkpath(Paths::inSupport(QStringLiteral("Ares/ares.app/Contents")));
    // "nothing", like any unknown name, leaves the folder untouched and succeeds.
    return true;
}
