#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's own error: a sentence for the player and technical details behind a disclosure.
// Operations throw it when they detect a failure themselves; it is never reworded later.
class AppError : public std::exception {
public:
    explicit AppError(QString message, QString details = {});

    const QString& message() const { return m_message; }
    const QString& details() const { return m_details; }
    const char* what() const noexcept override { return m_what.constData(); }

    bool operator==(const AppError& other) const {
        return m_message == other.m_message && m_details == other.m_details;
    }

private:
    QString m_message;
    QString m_details;
    QByteArray m_what;
};
