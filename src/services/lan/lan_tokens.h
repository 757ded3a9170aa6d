// The log-in tokens the Doctor PC handed out, kept across restarts in the
// box "lan_host_tokens". Only a token's SHA-256 digest is stored, with the
// user it belongs to and a digest of that user's password at the time of
// issue, so a token dies with its user's deletion or password reset.
#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

#include "core/pending.h"

namespace kalvo {

class Box;

class LanTokens {
public:
    static inline const QString kBoxName = QStringLiteral("lan_host_tokens");

    struct Owner {
        QString userId;
        // SHA-256 of the user's stored password digest when it was issued.
        QString passwordStamp;
    };

    // Opens the box; the tokens it holds count once it is ready.
    LanTokens();
    Pending<void> ready() const { return _ready; }

    // Keeps a new token for the user whose stored password digest is given.
    Pending<void> issue(const QString& token, const QString& userId, const QString& passwordDigest);
    // The owner of a token this computer issued; none for any other.
    std::optional<Owner> owner(const QString& token) const;
    // Forgets a token.
    Pending<void> revoke(const QString& token);
    // Whether the token's owner still has the password it had at issue.
    static bool stampMatches(const Owner& owner, const QString& passwordDigest);

private:
    static QString digest(const QString& text);

    Pending<void> _ready;
    std::shared_ptr<Box> _box;
    QHash<QString, Owner> _owners;
    // What the opened box is taken in through. Last, so it goes first.
    QObject _lifetime;
};

}  // namespace kalvo
