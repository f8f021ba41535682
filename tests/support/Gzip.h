#pragma once

#include <QByteArray>
#include <QtGlobal>

// Bodies sent with "Content-Encoding: gzip".
// `bytes` zero bytes, compressed: a small reply that unpacks to far more than it holds.
QByteArray gzipOfZeros(qint64 bytes);
// `data`, gzip-compressed.
QByteArray gzipOf(const QByteArray& data);
// A gzip header followed by data that is not a deflate stream.
QByteArray damagedGzip();
