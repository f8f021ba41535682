/*
 * Creates ROM files and header bytes for tests, reporting file errors as failures of the running
 * test.
 */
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
    // The resize comes last, so it can both extend the file past the written bytes and cut them
    // short.
    const bool ok = file.write(firstBytes) == firstBytes.size() && file.resize(size);
    if (!ok)
        QTest::qFail(
            qPrintable(QStringLiteral("cannot write %1: %2").arg(path, file.errorString())),
            __FILE__, __LINE__);
}

QByteArray RomHeader::named(const QByteArray& title, const QByteArray& code) {
    // Both fields are padded or cut to their exact width, so the header keeps its 0x40 bytes.
    QByteArray header = z64 + QByteArray(0x40 - z64.size(), '\0');
    header.replace(0x20, 20, title.leftJustified(20, ' ', true));
    header.replace(0x3B, 4, code.leftJustified(4, '\0', true));
    return header;
}
