#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What the open panel is set to, worked out where QML cannot: its file-type filter, the folder
// it opens in, and the chosen file as a path.
class OpenPanelOptions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit OpenPanelOptions(QObject* parent = nullptr) : QObject(parent) {}

    // One filter for the extensions (without dots), named by the message so that every kind of
    // dialog shows it: "Pick a ROM (*.z64 *.Z64 *.v64 *.V64)". None when any file will do.
    Q_INVOKABLE static QStringList nameFilters(const QString& message,
                                               const QStringList& extensions);
    // The player's download folder (the XDG one), else the home folder; never the working
    // folder the program happened to start in.
    Q_INVOKABLE static QUrl startFolder();
    // The local path of a chosen file; empty for anything that is not a local file.
    Q_INVOKABLE static QString localPath(const QUrl& file);
    // "file", "folder", or "" when nothing readable is at `path`.
    Q_INVOKABLE static QString kindOf(const QString& path);
    Q_INVOKABLE static QUrl fileUrl(const QString& path);
    // The folder that holds `folder`; none for the root.
    Q_INVOKABLE static QUrl parentOf(const QUrl& folder);
};
