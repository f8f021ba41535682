/*
 * Moves both texts in; the what() bytes come from the already stored message.
 */
#include "errors/AppError.h"

AppError::AppError(QString message, QString details)
    : m_message(std::move(message)), m_details(std::move(details)), m_what(m_message.toUtf8()) {}
