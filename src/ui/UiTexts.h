#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The controller's question texts, the open panels' words and the emulator's licence, for the
// window. The sentences live once in app/Texts.h; QML reads them from here instead of
// repeating them.
class UiTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString externalOfferTitle READ externalOfferTitle CONSTANT)
    Q_PROPERTY(QString updateOfferTitle READ updateOfferTitle CONSTANT)
    Q_PROPERTY(QString resetTitle READ resetTitle CONSTANT)
    Q_PROPERTY(QString resetMessage READ resetMessage CONSTANT)
    Q_PROPERTY(QString aresLicense READ aresLicense CONSTANT)
    Q_PROPERTY(QString showSupportFolder READ showSupportFolder CONSTANT)
    Q_PROPERTY(QString usingExistingAres READ usingExistingAres CONSTANT)
    Q_PROPERTY(QString aresSource READ aresSource CONSTANT)
    Q_PROPERTY(QString openRomTitle READ openRomTitle CONSTANT)
    Q_PROPERTY(QString openRomMessage READ openRomMessage CONSTANT)
    Q_PROPERTY(QString addGameTitle READ addGameTitle CONSTANT)
    Q_PROPERTY(QString upFolder READ upFolder CONSTANT)
    Q_PROPERTY(QString fileNamePlaceholder READ fileNamePlaceholder CONSTANT)
    Q_PROPERTY(QString fileListName READ fileListName CONSTANT)

public:
    explicit UiTexts(QObject* parent = nullptr) : QObject(parent) {}

    QString externalOfferTitle() const;
    QString updateOfferTitle() const;
    QString resetTitle() const;
    QString resetMessage() const;
    QString aresLicense() const;
    QString showSupportFolder() const;
    QString usingExistingAres() const;
    QString aresSource() const;
    QString openRomTitle() const;
    QString openRomMessage() const;
    QString addGameTitle() const;
    QString upFolder() const;
    QString fileNamePlaceholder() const;
    QString fileListName() const;
    Q_INVOKABLE static QString folderItem(const QString& name);
    Q_INVOKABLE static QString noSuchFile(const QString& name);

    // `location` is a path or a file URL; the message always shows the plain path.
    Q_INVOKABLE QString externalOfferMessage(const QVariant& location) const;
    // The model tells whether the update keeps a current copy (updateKeepsCurrentCopy).
    Q_INVOKABLE QString updateOfferMessage(const QString& tag, bool currentCopyKept) const;

    Q_INVOKABLE static QString plainPath(const QVariant& location);
    // A release tag as the player reads it, on one line.
    Q_INVOKABLE static QString shownTag(const QString& tag);
    // A tag or path from outside, for a place that shows one line.
    Q_INVOKABLE static QString oneLine(const QString& text);
};
