#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

// One downloadable emulator build, as the release list describes it.
struct AresRelease {
    Q_GADGET
    Q_PROPERTY(QString tag MEMBER tag CONSTANT)
    Q_PROPERTY(QString assetName MEMBER assetName CONSTANT)
    Q_PROPERTY(QUrl downloadURL MEMBER downloadURL CONSTANT)
    Q_PROPERTY(qint64 size MEMBER size CONSTANT)
public:
    QString tag;
    QString assetName;
    QUrl downloadURL;
    qint64 size = 0;
    // Lower-case hex SHA-256 of the asset when the release list gives one; empty otherwise.
    QString sha256{};

    bool operator==(const AresRelease&) const = default;
};
Q_DECLARE_METATYPE(AresRelease)
