#pragma once

#include <QObject>

class AppModel;

// A one-line progress bar with the detail line on standard error, for terminals only.
class TerminalProgress : public QObject {
    Q_OBJECT
public:
    TerminalProgress(AppModel* model, QObject* parent = nullptr);
    // Removes the bar so that the next line starts clean.
    void clear();

private:
    void draw();
    AppModel* m_model;
    bool m_shown = false;
};
