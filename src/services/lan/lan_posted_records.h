// The records receptionist PCs post to the Doctor PC, from request body to
// stored row. Posts that queued up while the host was busy are stored
// together, in one job of the database worker and one transaction, in the
// order they arrived; each keeps its own checks and its own outcome (a
// refused or failed one is rolled back alone), so a burst of posts costs
// one round trip and one commit instead of two round trips and one commit
// each.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>
#include <vector>

#include "core/database/db_transaction.h"
#include "core/pending.h"
#include "services/lan/lan_tokens.h"

namespace kalvo::lan {

// What a POST writes: a new row whole; over an existing row, the columns a
// forward with a base changed, else every column but those a stored row
// keeps. An appointment's patient must exist.
struct PostedWrite {
    QString table;
    QString id;
    db::Row row;
    std::optional<db::Row> changes;
    QString patientId;
};

struct Route;

// The write a body posted on a record route asks for, stamped `nowMs`;
// throws what the body breaks (decoding, types, ids, readability).
PostedWrite postedWrite(const Route& route, const QByteArray& body, qint64 nowMs);

// Stores it inside the caller's transaction; throws BadRequest when an
// appointment's patient does not exist.
void storePostedWrite(db::DbTransaction& t, const PostedWrite& write);

// The user row of a token's owner ("role", "permissions", "password" and
// "active", by id), as the checks below read it.
QString callerRowQuery();

// 0 when the owner of the token may use a route that needs `permission`
// (none: any user); 401 when the user is gone, inactive or has a new
// password (the token is dead), 403 when the permission is missing.
int callerRefusal(const db::Rows& userRows, const LanTokens::Owner& owner, const char* permission);

// One queued POST. `owner` none: the token is none this computer issued.
// `write` none: the body was refused with `invalid`, which is answered only
// once the caller's checks passed.
struct QueuedPost {
    std::optional<LanTokens::Owner> owner;
    const char* permission = nullptr;
    std::optional<PostedWrite> write;
    std::exception_ptr invalid;
};

struct PostOutcome {
    // 401 or 403 when the caller was refused, else 0.
    int refusal = 0;
    // The write failed or was refused; nothing of it is stored.
    std::exception_ptr error;
    bool stored() const { return refusal == 0 && !error; }
};

// Checks and stores every post in order, in one transaction; one outcome
// per post. Fails whole (nothing stored) when the transaction cannot begin
// or commit, or when the database cannot take a write now (busy, locked,
// closed, full or read-only).
Pending<std::vector<PostOutcome>> storeQueuedPosts(std::vector<QueuedPost> posts);

}  // namespace kalvo::lan
