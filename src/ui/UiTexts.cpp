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
QString UiTexts::folderItem(const QString& name) {
    return Texts::folderItem(name);
}
QString UiTexts::noSuchFile(const QString& name) {
    return Texts::noSuchFile(OutsideText::oneLine(name));
}

QString UiTexts::aresLicense() const {
    QFile file(QStringLiteral(":/cartwheel/ares-license.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QString UiTexts::externalOfferMessage(const QVariant& location) const {
    return Texts::externalOfferMessage(plainPath(location));
}

QString UiTexts::updateOfferMessage(const QString& tag, bool currentCopyKept) const {
    return Texts::updateOfferMessage(tag, currentCopyKept);
}

QString UiTexts::shownTag(const QString& tag) {
    return ReleaseTag::shown(tag);
}

QString UiTexts::plainPath(const QVariant& location) {
    if (location.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl url = location.toUrl();
        return url.isLocalFile() ? url.toLocalFile() : url.toString();
    }
    const QString text = location.toString();
    if (text.startsWith(QStringLiteral("file:"))) return QUrl(text).toLocalFile();
    return text;
}

#include "moc_UiTexts.cpp"

QString UiTexts::oneLine(const QString& text) {
    return OutsideText::oneLine(text);
}
