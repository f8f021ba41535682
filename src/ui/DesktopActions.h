#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

// What the window asks of the desktop: web pages in the default browser, and the support
// folder in the file viewer. The window takes it as a property, so tests hand in a stand-in.
class DesktopActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl gamePage READ gamePage CONSTANT)
    Q_PROPERTY(QString gamePageLabel READ gamePageLabel CONSTANT)
    Q_PROPERTY(QUrl aresSite READ aresSite CONSTANT)
    Q_PROPERTY(QString aresSiteLabel READ aresSiteLabel CONSTANT)

public:
    explicit DesktopActions(QObject* parent = nullptr);
    ~DesktopActions() override = default;

    QUrl gamePage() const { return m_gamePage; }
    QUrl aresSite() const { return m_aresSite; }
    QString gamePageLabel() const { return pageLabel(m_gamePage); }
    QString aresSiteLabel() const { return siteLabel(m_aresSite); }

    Q_INVOKABLE void openGamePage() const;
    Q_INVOKABLE void openAresSite() const;
    Q_INVOKABLE void showSupportFolder() const;

    // A web address worth offering as a link: http(s) with a host.
    static bool isLinkable(const QUrl& url);
    // "host/path" of a linkable address, "host" for a site; empty when not linkable.
    static QString pageLabel(const QUrl& url);
    static QString siteLabel(const QUrl& url);

signals:
    // Nothing could show the support folder (no file manager, nothing to open a folder with).
    void supportFolderNotShown();

protected:
    // The desktop calls themselves; tests replace them. `failed` runs when the folder could
    // not be shown.
    virtual void openUrl(const QUrl& url) const;
    virtual void showInFileViewer(const QString& path, std::function<void()> failed) const;

private:
    QUrl m_gamePage;
    QUrl m_aresSite;
};
