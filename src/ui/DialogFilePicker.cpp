#include "DialogFilePicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QWindow>

QString DialogFilePicker::nameFilter(const Options& options) {
    if (options.extensions.isEmpty()) return {};
    QStringList patterns;
    for (const QString& extension : options.extensions) {
        patterns << QStringLiteral("*.") + extension.toLower();
        // Name filters are case-sensitive on Linux; ROMs often come in capitals.
        if (extension.toUpper() != extension.toLower())
            patterns << QStringLiteral("*.") + extension.toUpper();
    }
    return patterns.join(u' ');
}

QString DialogFilePicker::startFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) return downloads;
    return QDir::homePath();
}

void DialogFilePicker::prepare(QFileDialog& dialog, const Options& options) {
    dialog.setWindowTitle(options.title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setDirectory(startFolder());
    if (const QString filter = nameFilter(options); !filter.isEmpty()) dialog.setNameFilter(filter);
    // The Qt-drawn panel gets the message as a line of its own under the file list; a native
    // panel has no place for it and shows the title.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!options.message.isEmpty() && grid) {
        auto* message = new QLabel(options.message, &dialog);
        message->setObjectName(QStringLiteral("panelMessage"));
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

std::optional<QString> DialogFilePicker::chooseFile(const Options& options) {
    QFileDialog dialog(m_parent);
    // Over the window that asked, so it opens centred on it and stays in front.
    if (QWindow* asking = QGuiApplication::focusWindow(); asking && !m_parent) {
        dialog.winId();
        dialog.windowHandle()->setTransientParent(asking);
    }
    prepare(dialog, options);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.first();
}
