#pragma once

#include "errors/Cancellation.h"
#include "install/release/ApiAccess.h"
#include "net/Http.h"

#include <QCoro/QCoroTask>
#include <QUrl>

// The one request for the release list, through HTTP caching: the answer is kept in the cache
// folder, so a 304 reuses the kept list and a fresh one is not asked for again; the player's
// token rides along where ApiAccess allows it.
namespace ReleaseListRequest {

// Sends the request for `url`; `fresh` forgets a kept answer first.
QCoro::Task<Http::Reply> send(QUrl url, ApiAccess access, CancelHandle cancel, qint64 maxBodyBytes,
                              bool fresh = false);

// Where the answers are kept: a folder of the program's per-user cache.
QString cacheFolder();

} // namespace ReleaseListRequest
