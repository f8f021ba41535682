/*
 * Picks a font family by preference: the caller's order decides, not the order of the installed
 * list.
 */
#include "Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>

QString Theme::firstInstalled(const QStringList& families) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        if (installed.contains(family)) return family;
    }
    return QGuiApplication::font().family();
}
