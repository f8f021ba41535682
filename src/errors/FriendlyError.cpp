/*
 * Sorts a caught exception by rethrowing it inside a local try block, since an exception_ptr
 * cannot be inspected directly. An AppError keeps its own words; anything else is first mapped to
 * a PlatformError, whose domain and code then choose the player's sentence. The pointer passed in
 * must hold an exception, as there is no check for null.
 */
#include "errors/FriendlyError.h"

#include "errors/Cancellation.h"
#include "platform/PlatformError.h"
#include "platform/PlatformFlavor.h"

#include <cerrno>

namespace {

const QString kTimedOut =
    QStringLiteral("The server took too long to answer. Try again in a moment.");
const QString kOffline =
    QStringLiteral("No internet connection. Check your network and try again.");

// Every error that is not ours, seen through the platform's error model.
PlatformError platformView(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError& e) {
        return e;
    } catch (const TaskCancelled& e) {
        return PlatformError::cancelled();
    } catch (const std::exception& e) {
        // Must stay below the TaskCancelled handler: that type derives from std::exception too and
        // would otherwise become an app error with code 1.
        return {ErrorDomain::app, 1, QString::fromUtf8(e.what())};
    } catch (...) {
        return {ErrorDomain::app, 1, QStringLiteral("An unexpected error occurred.")};
    }
}

QString messageFor(const PlatformError& e, const QString& context) {
    const auto code = e.code();
    if (e.domain() == ErrorDomain::url) {
        if (code == UrlError::timedOut) return kTimedOut;
        // A url code not listed here leaves the switch and ends in the fallback sentence below.
        switch (code) {
        case UrlError::cannotFindHost:
        case UrlError::cannotConnectToHost:
        case UrlError::networkConnectionLost:
        case UrlError::dnsLookupFailed:
        case UrlError::notConnectedToInternet:
            return kOffline;
        }
    }
    // A full disk can arrive under either of two domains, and a code means something only together
    // with its own.
    if ((e.domain() == ErrorDomain::cocoa && code == CocoaError::fileWriteOutOfSpace) ||
        (e.domain() == ErrorDomain::posix && code == ENOSPC))
        return FriendlyError::diskFullMessage;
    return context + QStringLiteral(" failed: ") + e.description();
}

} // namespace

namespace FriendlyError {

AppError make(const std::exception_ptr& error, const QString& context) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        // Returned as it was thrown, so the context is not added to it.
        return e;
    } catch (...) {
    }
    const PlatformError view = platformView(error);
    // On Linux the domain and code are the home platform's numbering of a Qt error: the third
    // line names that error too.
    const bool namesQt = Platform::flavor() == PlatformFlavor::Linux && !view.qtName().isEmpty();
    // Three lines: the context, the domain with its code, and the description.
    const QString details = context + u'\n' + view.domain() + u' ' + QString::number(view.code()) +
                            u'\n' + view.description() +
                            (namesQt ? QStringLiteral(" (") + view.qtName() + u')' : QString());
    return AppError(messageFor(view, context), details);
}

bool isCancel(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TaskCancelled&) {
        return true;
    } catch (const PlatformError& e) {
        // A cancel that interrupts a network wait arrives in this form; any other platform error
        // counts as a real failure.
        return e.domain() == ErrorDomain::url && e.code() == UrlError::cancelled;
    } catch (...) {
        return false;
    }
}

QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message();
    } catch (...) {
        // AppError is caught above because platformView would reduce it to a generic app error.
        return platformView(error).description();
    }
}

bool isAppError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace FriendlyError
