// The password digest of the "users" table: lowercase hexadecimal SHA-256
// of the password's UTF-8 bytes, unsalted and untrimmed, because stored
// clinic files, backups and the LAN log-in all rely on exactly this form.
#pragma once

#include <QString>

namespace kalvo {

QString hashPassword(const QString& password);

// Compares two digests without stopping at the first differing character,
// so the time taken tells nothing about how much of a guess was right.
bool digestsEqual(const QString& a, const QString& b);

}  // namespace kalvo
