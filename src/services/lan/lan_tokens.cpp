/*
 * Keeps log-in tokens in two places: a hash in memory that answers every lookup, and a box that
 * carries the entries over a restart. Both are keyed by the token's digest, so issuing, looking up
 * and revoking first hash the token they are given. The constructor fills the hash once the box
 * has opened; until then a lookup finds only tokens issued since construction.
 */
#include "services/lan/lan_tokens.h"

#include <QCryptographicHash>
#include <nlohmann/json.hpp>

#include "core/box/box.h"
#include "core/box/files_dir.h"
#include "core/json_readers.h"

namespace kalvo {

namespace {

// The stored entry of one token; "" stands for a revoked one.
QString entryText(const LanTokens::Owner& owner) {
    Json entry = Json::object();
    entry["userId"] = owner.userId.toStdString();
    entry["passwordStamp"] = owner.passwordStamp.toStdString();
    return QString::fromStdString(entry.dump());
}

std::optional<LanTokens::Owner> readEntry(const QString& text) {
    // Parsing without exceptions turns unreadable text, the "" of a revoked token included, into a
    // value that is no object, so it yields no owner.
    const Json entry = Json::parse(text.toStdString(), nullptr, false);
    if (!entry.is_object()) return std::nullopt;
    auto user = entry.find("userId");
    auto stamp = entry.find("passwordStamp");
    if (user == entry.end() || !user->is_string() || stamp == entry.end() || !stamp->is_string()) return std::nullopt;
    return LanTokens::Owner{qtext(*user), qtext(*stamp)};
}

}  // namespace

LanTokens::LanTokens() {
    _ready = openBoxInFilesDir(kBoxName).then(&_lifetime, [this](const std::shared_ptr<Box>& box) {
        _box = box;
        for (const auto& key : box->keys()) {
            if (auto owner = readEntry(box->get(key).value_or(QString()))) _owners.insert(key.text(), *owner);
        }
    });
}

QString LanTokens::digest(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

Pending<void> LanTokens::issue(const QString& token, const QString& userId, const QString& passwordDigest) {
    const Owner owner{userId, digest(passwordDigest)};
    const QString key = digest(token);
    // Memory comes first, so owner() knows the token while the write is still pending.
    _owners.insert(key, owner);
    if (!_box) return Pending<void>::failedWith(KalvoError(QStringLiteral("The token store is not open")));
    return _box->put(key, entryText(owner));
}

std::optional<LanTokens::Owner> LanTokens::owner(const QString& token) const {
    auto it = _owners.constFind(digest(token));
    if (it == _owners.constEnd()) return std::nullopt;
    return *it;
}

Pending<void> LanTokens::revoke(const QString& token) {
    const QString key = digest(token);
    if (!_owners.remove(key) || !_box) return Pending<void>::resolved();
    // The key stays in the box with an empty entry, which the constructor skips at the next start.
    return _box->put(key, QString());
}

bool LanTokens::stampMatches(const Owner& owner, const QString& passwordDigest) {
    return owner.passwordStamp == digest(passwordDigest);
}

}  // namespace kalvo
