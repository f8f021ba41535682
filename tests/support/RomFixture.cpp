#include "RomFixture.h"

#include <QFile>
#include <QTest>

void makeRom(const QString& path, qint64 size, QByteArray firstBytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTest::qFail(
            qPrintable(QStringLiteral("cannot create %1: %2").arg(path, file.errorString())),
            __FILE__, __LINE__);
        return;
    }
    const bool ok = file.write(firstBytes) == firstBytes.size() && file.resize(size);
    if (!ok)
        QTest::qFail(
            qPrintable(QStringLiteral("cannot write %1: %2").arg(path, file.errorString())),
            __FILE__, __LINE__);
}
