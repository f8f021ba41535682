#include "DialogFilePicker.h"

#include <QFileDialog>
#include <QGuiApplication>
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

std::optional<QString> DialogFilePicker::chooseFile(const Options& options) {
    QFileDialog dialog(m_parent, options.title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Over the window that asked, so it opens centred on it and stays in front.
    if (QWindow* asking = QGuiApplication::focusWindow(); asking && !m_parent) {
        dialog.winId();
        dialog.windowHandle()->setTransientParent(asking);
    }
    // The Qt-drawn dialog shows the message as its file-type label; native ones show the
    // filter's text in their type menu.
    if (!options.message.isEmpty()) dialog.setLabelText(QFileDialog::FileType, options.message);
    if (const QString filter = nameFilter(options); !filter.isEmpty()) dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.first();
}
