/*
 * Assembles a release archive through ZipBuilder: a versioned top folder with a readme, then
 * optional padding and an optional app bundle at the requested depth.
 */
#include "ReleaseZip.h"

#include "ZipBuilder.h"

#include <stdexcept>

namespace {
QByteArray infoPlist() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n"
           "<key>CFBundleExecutable</key><string>ares</string>\n"
           "<key>CFBundleIdentifier</key><string>dev.ares.ares</string>\n"
           "</dict></plist>\n";
}
} // namespace

QString releaseTag(int version) {
    return QStringLiteral("v%1").arg(version);
}

QString makeReleaseZip(const QString& path, int version, const ReleaseZipOptions& options) {
    const QByteArray top = "ares-v" + QByteArray::number(version);
    ZipBuilder zip(path, ZipBuilder::Compression::Deflate);
    zip.dir(top + '/').file(top + "/README.txt", "ares v" + QByteArray::number(version));
    if (options.paddingBytes > 0)
        zip.file(top + "/padding.bin", QByteArray(options.paddingBytes, '\0'));

    QByteArray app;
    if (options.withApp) {
        QByteArray parent = top;
        // Level 2 skips this loop and leaves the app directly under the top folder. For version 2
        // and level 4 it adds two folders, giving "ares-v2/deeper-3/deeper-4/ares.app".
        for (int level = 3; level <= options.appLevel; ++level) {
            parent += "/deeper-" + QByteArray::number(level);
            zip.dir(parent + '/');
        }
        app = parent + "/ares.app";
        zip.dir(app + '/')
            .dir(app + "/Contents/")
            .file(app + "/Contents/Info.plist", infoPlist())
            .dir(app + "/Contents/MacOS/")
            .file(app + "/Contents/MacOS/ares", options.script, 0755)
            .dir(app + "/Contents/Resources/")
            .symlink(app + "/Contents/Resources/ares-link", "../MacOS/ares");
    }
    // One check is enough for the whole chain: the builder keeps its first error, ignores later
    // entries and reports the failure here.
    if (!zip.close()) throw std::runtime_error("makeReleaseZip: " + zip.error().toStdString());
    return QString::fromUtf8(app);
}
