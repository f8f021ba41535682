#pragma once

#include <QNetworkRequest>
#include <QUrl>

// Every HTTP request the program sends is made here, so what it tells servers, how long it
// waits and which redirects it follows are written once. Redirects are followed unless they go
// from https to http.
namespace Requests {

// The latest release's description, from the release service's API.
QNetworkRequest releaseList(const QUrl& url);
// A release's archive, wherever the release list points.
QNetworkRequest releaseArchive(const QUrl& url);

// A page of the game store or the game file it links to; the store answers browsers only.
QNetworkRequest fromStore(const QUrl& url);
// The form the store's page posts to ask for the download link, sent from `page`.
QNetworkRequest storeForm(const QUrl& url, const QUrl& page);

} // namespace Requests
