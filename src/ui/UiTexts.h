#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The controller's question texts, the open panels' words, the window's own words and the
// emulator's licence, for the window. The sentences live once in app/Texts.h; QML reads them from
// here instead of repeating them.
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
    // The window's own words.
    Q_PROPERTY(QString windowTitle READ windowTitle CONSTANT)
    Q_PROPERTY(QString robotEmblem READ robotEmblem CONSTANT)
    Q_PROPERTY(QString gameTitle READ gameTitle CONSTANT)
    Q_PROPERTY(QString gameDescription READ gameDescription CONSTANT)
    Q_PROPERTY(QString play READ play CONSTANT)
    Q_PROPERTY(QString setUpAndPlay READ setUpAndPlay CONSTANT)
    Q_PROPERTY(QString setUpHint READ setUpHint CONSTANT)
    Q_PROPERTY(QString cancel READ cancel CONSTANT)
    Q_PROPERTY(QString showDetails READ showDetails CONSTANT)
    Q_PROPERTY(QString errorDetails READ errorDetails CONSTANT)
    Q_PROPERTY(QString openDownloadPage READ openDownloadPage CONSTANT)
    Q_PROPERTY(QString haveGameFile READ haveGameFile CONSTANT)
    Q_PROPERTY(QString openRom READ openRom CONSTANT)
    Q_PROPERTY(QString controlsTitle READ controlsTitle CONSTANT)
    Q_PROPERTY(QStringList controlLines READ controlLines CONSTANT)
    Q_PROPERTY(QString controlsAdvice READ controlsAdvice CONSTANT)
    Q_PROPERTY(QString fullscreen READ fullscreen CONSTANT)
    Q_PROPERTY(QString checkForUpdate READ checkForUpdate CONSTANT)
    Q_PROPERTY(QString resetLink READ resetLink CONSTANT)
    Q_PROPERTY(QString aboutLink READ aboutLink CONSTANT)
    Q_PROPERTY(QString aboutTitle READ aboutTitle CONSTANT)
    Q_PROPERTY(QString aboutGame READ aboutGame CONSTANT)
    Q_PROPERTY(QString aresLicenseTitle READ aresLicenseTitle CONSTANT)
    Q_PROPERTY(QString closeSheet READ closeSheet CONSTANT)
    Q_PROPERTY(QString useThatOne READ useThatOne CONSTANT)
    Q_PROPERTY(QString downloadAres READ downloadAres CONSTANT)
    Q_PROPERTY(QString updateAnswer READ updateAnswer CONSTANT)
    Q_PROPERTY(QString notNow READ notNow CONSTANT)
    Q_PROPERTY(QString deleteEverything READ deleteEverything CONSTANT)
    Q_PROPERTY(QString openFile READ openFile CONSTANT)
    Q_PROPERTY(QString quit READ quit CONSTANT)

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
    QString windowTitle() const;
    QString robotEmblem() const;
    QString gameTitle() const;
    QString gameDescription() const;
    QString play() const;
    QString setUpAndPlay() const;
    QString setUpHint() const;
    QString cancel() const;
    QString showDetails() const;
    QString errorDetails() const;
    QString openDownloadPage() const;
    QString haveGameFile() const;
    QString openRom() const;
    QString controlsTitle() const;
    QStringList controlLines() const;
    QString controlsAdvice() const;
    QString fullscreen() const;
    QString checkForUpdate() const;
    QString resetLink() const;
    QString aboutLink() const;
    QString aboutTitle() const;
    QString aboutGame() const;
    QString aresLicenseTitle() const;
    QString closeSheet() const;
    QString useThatOne() const;
    QString downloadAres() const;
    QString updateAnswer() const;
    QString notNow() const;
    QString deleteEverything() const;
    QString openFile() const;
    QString quit() const;
    Q_INVOKABLE static QString folderItem(const QString& name);
    Q_INVOKABLE static QString noSuchFile(const QString& name);
    // The footer's line of the emulator copy in use, and the About sheet's sentence on the
    // emulator with its site's name.
    Q_INVOKABLE static QString aresVersionLine(const QString& tag);
    Q_INVOKABLE static QString aboutAres(const QString& site);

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
