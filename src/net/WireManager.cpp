#include "net/WireManager.h"

#include "net/WireReply.h"

#include <QNetworkProxyFactory>

QNetworkReply* WireManager::createRequest(Operation operation, const QNetworkRequest& request,
                                          QIODevice* outgoingData) {
    const QString scheme = request.url().scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    QNetworkRequest sent = request;
    if (sent.transferTimeout() == 0) sent.setTransferTimeout(transferTimeout());
    WireReply::Setup setup;
    setup.verb = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    // The body goes whole after the head: what is sent here are small forms. A device that
    // has it all is read now; a sequential one is read until it ends (see WireReply).
    if (outgoingData && outgoingData->isOpen()) {
        setup.body = outgoingData->readAll();
        if (outgoingData->isSequential()) setup.bodyStillComing = outgoingData;
    }
    setup.proxy = proxyFor(request.url());
    setup.cookies = cookieJar();
    setup.cache = cache();
    return new WireReply(operation, sent, std::move(setup), this);
}

QNetworkProxy WireManager::proxyFor(const QUrl& url) const {
    if (proxy().type() != QNetworkProxy::DefaultProxy) return proxy();
    // The application's proxy, as Qt's own replies would use it: the first the factory offers
    // that a socket of ours can go through.
    const QNetworkProxyQuery query(url);
    const QList<QNetworkProxy> offered = proxyFactory()
                                             ? proxyFactory()->queryProxy(query)
                                             : QNetworkProxyFactory::proxyForQuery(query);
    const bool tls = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    for (const QNetworkProxy& each : offered) {
        switch (each.type()) {
        case QNetworkProxy::HttpCachingProxy:
            if (tls) break; // it cannot tunnel: the next one is tried, as Qt does
            return each;
        case QNetworkProxy::NoProxy:
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::Socks5Proxy:
            return each;
        default:
            break;
        }
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}
