/*
 * Turns a caught exception into plain text and logs it with the caller's context.
 */
#include "core/errors.h"

#include "utils/logger.h"

namespace kalvo {

QString errorText(const std::exception_ptr& error) {
    if (!error) return QString();
    try {
        // Rethrowing lets the handlers choose by type; KalvoError comes before its base
        // std::exception.
        std::rethrow_exception(error);
    } catch (const KalvoError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void reportUnhandled(const std::exception_ptr& error, const QString& context) {
    logger("Unhandled error in " + context + ": " + errorText(error));
}

}  // namespace kalvo
