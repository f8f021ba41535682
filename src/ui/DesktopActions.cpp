/*
 * Sends two web addresses to the browser and the support folder to the file viewer. Both addresses
 * are copied once at construction, so ServiceAddresses must be set before then. Each request ends
 * in the virtual openUrl or showInFileViewer, which a subclass can replace.
 */
#include "DesktopActions.h"

#include "FileViewer.h"
#include "install/Paths.h"
#include "platform/ServiceAddresses.h"

#include <QDesktopServices>
#include <QPointer>

DesktopActions::DesktopActions(QObject* parent)
    : QObject(parent), m_gamePage(ServiceAddresses::current().gamePage),
      m_aresSite(ServiceAddresses::current().aresSite) {}

void DesktopActions::openGamePage() const {
    if (isLinkable(m_gamePage)) openUrl(m_gamePage);
}

void DesktopActions::openAresSite() const {
    if (isLinkable(m_aresSite)) openUrl(m_aresSite);
}

void DesktopActions::showSupportFolder() const {
    // Showing the folder is worth trying even when it cannot be created.
    try {
        Paths::ensureSupport();
    } catch (...) {
    }
    // The failure callback may run after this object is gone, so it holds a guarded pointer. The
    // cast is needed because a const method emits a non-const signal.
    const QPointer<DesktopActions> self(const_cast<DesktopActions*>(this));
    showInFileViewer(Paths::support(), [self] {
        if (self) emit self->supportFolderNotShown();
    });
}

void DesktopActions::openUrl(const QUrl& url) const {
    QDesktopServices::openUrl(url);
}

void DesktopActions::showInFileViewer(const QString& path, std::function<void()> failed) const {
    FileViewer::showSelected(path, std::move(failed));
}

bool DesktopActions::isLinkable(const QUrl& url) {
    const QString scheme = url.scheme();
    // QUrl lowercases the scheme, so HTTPS passes too.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QString DesktopActions::pageLabel(const QUrl& url) {
    if (!isLinkable(url)) return {};
    // Port, query and fragment are left out.
    return url.host() + url.path();
}

QString DesktopActions::siteLabel(const QUrl& url) {
    return isLinkable(url) ? url.host() : QString();
}

#include "moc_DesktopActions.cpp"
