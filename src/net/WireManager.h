#pragma once

#include <QNetworkAccessManager>

// A QNetworkAccessManager whose http and https requests are our own HTTP/1.1 exchanges
// (WireReply), with the manager's cookie jar, cache, proxy settings and transfer time-out.
// Qt 6.4's own HTTP layer holds a 401 or 407 body whole, past any read buffer, before it reports
// the answer; these replies hold no body past their read buffer, whatever its status. They
// never follow a redirect, whatever the request's policy: callers do (net/Redirect), one bounded
// request at a time. Other schemes (file:, data:, qrc:) go to Qt's own replies.
class WireManager : public QNetworkAccessManager {
public:
    explicit WireManager(QObject* parent = nullptr) : QNetworkAccessManager(parent) {}

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    QNetworkProxy proxyFor(const QUrl& url) const;
};
