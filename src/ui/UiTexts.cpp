/*
 * Gives QML its wording. Most methods hand over an entry of Texts unchanged, so a sentence is
 * edited there and not here. The others prepare a value first: file locations become plain paths,
 * text from outside is put through OutsideText or ReleaseTag, and the licence is read from a
 * resource built into the program. No method keeps state, so calls may come in any order.
 */
#include "UiTexts.h"

#include "app/Texts.h"
#include "install/release/ReleaseTag.h"
#include "platform/OutsideText.h"

#include <QFile>
#include <QUrl>

QString UiTexts::externalOfferTitle() const {
    return Texts::externalOfferTitle;
}
QString UiTexts::updateOfferTitle() const {
    return Texts::updateOfferTitle;
}
QString UiTexts::resetTitle() const {
    return Texts::resetTitle;
}
QString UiTexts::resetMessage() const {
    return Texts::resetMessage;
}
QString UiTexts::showSupportFolder() const {
    return Texts::showSupportFolder;
}
QString UiTexts::usingExistingAres() const {
    return Texts::usingExistingAres;
}
QString UiTexts::aresSource() const {
    return Texts::aresSource;
}
QString UiTexts::openRomTitle() const {
    return Texts::openRomTitle;
}
QString UiTexts::openRomMessage() const {
    return Texts::openRomMessage;
}
QString UiTexts::addGameTitle() const {
    return Texts::addGameTitle;
}
QString UiTexts::upFolder() const {
    return Texts::upFolder;
}
QString UiTexts::fileNamePlaceholder() const {
    return Texts::fileNamePlaceholder;
}
QString UiTexts::fileListName() const {
    return Texts::fileListName;
}
QString UiTexts::windowTitle() const {
    return Texts::windowTitle;
}
QString UiTexts::robotEmblem() const {
    return Texts::robotEmblem;
}
QString UiTexts::gameTitle() const {
    return Texts::gameTitle;
}
QString UiTexts::gameDescription() const {
    return Texts::gameDescription;
}
QString UiTexts::play() const {
    return Texts::play;
}
QString UiTexts::setUpAndPlay() const {
    return Texts::setUpAndPlay;
}
QString UiTexts::setUpHint() const {
    return Texts::setUpHint;
}
QString UiTexts::cancel() const {
    return Texts::cancel;
}
QString UiTexts::showDetails() const {
    return Texts::showDetails;
}
QString UiTexts::errorDetails() const {
    return Texts::errorDetails;
}
QString UiTexts::openDownloadPage() const {
    return Texts::openDownloadPage;
}
QString UiTexts::haveGameFile() const {
    return Texts::haveGameFile;
}
QString UiTexts::openRom() const {
    return Texts::openRom;
}
QString UiTexts::controlsTitle() const {
    return Texts::controlsTitle;
}
QStringList UiTexts::controlLines() const {
    return Texts::controlLines;
}
QString UiTexts::controlsAdvice() const {
    return Texts::controlsAdvice;
}
QString UiTexts::fullscreen() const {
    return Texts::fullscreen;
}
QString UiTexts::checkForUpdate() const {
    return Texts::checkForUpdate;
}
QString UiTexts::resetLink() const {
    return Texts::resetLink;
}
QString UiTexts::aboutLink() const {
    return Texts::aboutLink;
}
QString UiTexts::aboutTitle() const {
    return Texts::aboutTitle;
}
QString UiTexts::aboutGame() const {
    return Texts::aboutGame;
}
QString UiTexts::aresLicenseTitle() const {
    return Texts::aresLicenseTitle;
}
QString UiTexts::closeSheet() const {
    return Texts::closeSheet;
}
QString UiTexts::useThatOne() const {
    return Texts::useThatOne;
}
QString UiTexts::downloadAres() const {
    return Texts::downloadAres;
}
QString UiTexts::updateAnswer() const {
    return Texts::updateAnswer;
}
QString UiTexts::notNow() const {
    return Texts::notNow;
}
QString UiTexts::deleteEverything() const {
    return Texts::deleteEverything;
}
QString UiTexts::openFile() const {
    return Texts::openFile;
}

QString UiTexts::quit() const {
    return Texts::quit;
}
QString UiTexts::folderItem(const QString& name) {
    return Texts::folderItem(name);
}
// The name goes through OutsideText::oneLine before it enters the sentence, while folderItem
// passes its name on as it is.
QString UiTexts::noSuchFile(const QString& name) {
    return Texts::noSuchFile(OutsideText::oneLine(name));
}
QString UiTexts::aresVersionLine(const QString& tag) {
    return Texts::aresVersionLine(tag);
}
QString UiTexts::aboutAres(const QString& site) {
    return Texts::aboutAres(site);
}

// Reads the resource anew on each call and decodes it as UTF-8. If it cannot be opened the answer
// is an empty string, with no error reported to QML.
QString UiTexts::aresLicense() const {
    QFile file(QStringLiteral(":/cartwheel/ares-license.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The location may be a QUrl or a string; plainPath turns both into text before the sentence is
// built.
QString UiTexts::externalOfferMessage(const QVariant& location) const {
    return Texts::externalOfferMessage(plainPath(location));
}

// Both values go on as received: the tag is not put through shownTag here.
QString UiTexts::updateOfferMessage(const QString& tag, bool currentCopyKept) const {
    return Texts::updateOfferMessage(tag, currentCopyKept);
}

QString UiTexts::shownTag(const QString& tag) {
    return ReleaseTag::shown(tag);
}

QString UiTexts::plainPath(const QVariant& location) {
    if (location.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl url = location.toUrl();
        // toLocalFile gives an empty string for a URL that is not a file, so such a URL is shown
        // in full instead.
        return url.isLocalFile() ? url.toLocalFile() : url.toString();
    }
    const QString text = location.toString();
    // Only text with the "file:" prefix is parsed as a URL. A plain path must skip this step,
    // since a "#" or "%20" in a folder's name would be read as URL syntax and the path would
    // change.
    if (text.startsWith(QStringLiteral("file:"))) return QUrl(text).toLocalFile();
    return text;
}

#include "moc_UiTexts.cpp"

QString UiTexts::oneLine(const QString& text) {
    return OutsideText::oneLine(text);
}
