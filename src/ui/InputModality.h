#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Whether the player is using the keyboard or a pointer: the last key press or pointer press
// anywhere in the application decides. Focus that comes back after a question or the sheet
// closes shows its ring when the keyboard closed it.
class InputModality : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboard READ keyboard NOTIFY keyboardChanged)

public:
    explicit InputModality(QObject* parent = nullptr);
    bool keyboard() const { return m_keyboard; }

signals:
    void keyboardChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set(bool keyboard);
    bool m_keyboard = false;
};
