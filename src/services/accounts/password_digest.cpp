/*
 * Turns a password into its digest in one hash call, and compares two digests by gathering every
 * byte difference before answering.
 */
#include "services/accounts/password_digest.h"

#include <QCryptographicHash>

namespace kalvo {

QString hashPassword(const QString& password) {
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool digestsEqual(const QString& a, const QString& b) {
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    // The length of a digest is no secret; the content is.
    unsigned char difference = left.size() == right.size() ? 0 : 1;
    // Only the shared length is walked, so the shorter text is never read past its end; the flag
    // above already marks unequal lengths as different.
    const qsizetype n = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < n; ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}

}  // namespace kalvo
