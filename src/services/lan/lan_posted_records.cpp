#include "services/lan/lan_posted_records.h"

#include "core/database/database_error.h"
#include "core/database/database_helper.h"
#include "services/accounts/permission_map.h"
#include "services/accounts/user_rows.h"
#include "services/lan/lan_routes.h"
#include "services/lan/lan_wire.h"
#include "services/lan/lan_wire_maps.h"

namespace kalvo::lan {

namespace {

// A user row's permission map: the stored map, the role's defaults when it
// has none, nothing allowed when it is unreadable.
PermissionMap permissionsOf(const db::Row& row) {
    auto it = row.find("permissions");
    if (it == row.end() || it->is_null()) return PermissionMap::defaultsFor(user_rows::textOrEmpty(row, "role"));
    if (!it->is_string()) return PermissionMap();
    return PermissionMap::fromJsonText(QString::fromStdString(it->get<std::string>())).value_or(PermissionMap());
}

}  // namespace

PostedWrite postedWrite(const Route& route, const QByteArray& body, qint64 nowMs) {
    const PostCodec& codec = *route.post;
    const Json posted = decodeBody(body);
    PostedWrite write{QString::fromLatin1(route.table), postedId(posted), {}, {}, {}};
    write.row = codec.fromPost(posted, write.id, nowMs);
    codec.requireReadable(write.row);
    write.changes = codec.changesOverBase(posted, write.row);
    if (codec.namesPatient) {
        const fields::ColumnSpec* patient = maps::tableOf(route.table).columnOf(fields::Wire::patient);
        write.patientId = QString::fromStdString(write.row[patient->name].get<std::string>());
    }
    return write;
}

namespace {

// "SELECT id FROM <table> WHERE id = ?", the id column named by the table.
QString idQuery(const fields::TableSpec& table) {
    const QString id = QLatin1String(table.columnOf(fields::Wire::id)->name);
    return "SELECT " + id + " FROM " + table.name + " WHERE " + id + " = ?";
}

}  // namespace

void storePostedWrite(db::DbTransaction& t, const PostedWrite& write) {
    static const QString patientQuery = idQuery(maps::tableOf("patients"));
    if (!write.patientId.isNull() && t.query(patientQuery, {write.patientId.toStdString()}).empty())
        throw BadRequest(QStringLiteral("\"patientId\" names no patient"));
    const fields::TableSpec& table = maps::tableOf(qPrintable(write.table));
    if (t.query(idQuery(table), {write.id.toStdString()}).empty()) {
        t.insert(write.table, write.row);
        return;
    }
    db::Row changes = write.changes.value_or(write.row);
    // The stored row keeps its id and creation.
    changes.erase(table.columnOf(fields::Wire::id)->name);
    changes.erase(table.columnOf(fields::Wire::createdAt)->name);
    t.update(write.table, changes, QStringLiteral("id = ?"), {write.id.toStdString()});
}

QString callerRowQuery() { return QStringLiteral("SELECT role, permissions, password, active FROM users WHERE id = ?"); }

int callerRefusal(const db::Rows& userRows, const LanTokens::Owner& owner, const char* permission) {
    const bool active = !userRows.empty() && userRows.front().value("active", Json()) == Json(1);
    if (!active || !LanTokens::stampMatches(owner, user_rows::textOrEmpty(userRows.front(), "password"))) return 401;
    if (permission && !permissionsOf(userRows.front()).value(QString::fromLatin1(permission))) return 403;
    return 0;
}

Pending<std::vector<PostOutcome>> storeQueuedPosts(std::vector<QueuedPost> posts) {
    return db::DatabaseHelper::database().then([posts = std::move(posts)](const db::Database& database) {
        return database.transaction([posts](db::DbTransaction& t) {
            std::vector<PostOutcome> outcomes(posts.size());
            for (size_t i = 0; i < posts.size(); ++i) {
                const QueuedPost& post = posts[i];
                PostOutcome& outcome = outcomes[i];
                if (!post.owner) {
                    outcome.refusal = 401;
                    continue;
                }
                outcome.refusal =
                    callerRefusal(t.query(callerRowQuery(), {post.owner->userId.toStdString()}), *post.owner,
                                  post.permission);
                if (outcome.refusal != 0) continue;
                if (!post.write) {
                    outcome.error = post.invalid;
                    continue;
                }
                // Each post is undone alone when its write fails; a failure
                // to undo it fails them all.
                t.execute(QStringLiteral("SAVEPOINT lan_post"));
                try {
                    storePostedWrite(t, *post.write);
                } catch (const db::DatabaseError& e) {
                    // A database that cannot take writes now (busy, full,
                    // read-only) fails the whole run, each post to be sent
                    // again; so does one whose transaction SQLite has undone
                    // itself, with this first cause.
                    if (db::faultOf(e) == db::DatabaseFault::unavailable || !t.isActive()) throw;
                    outcome.error = std::current_exception();
                    t.execute(QStringLiteral("ROLLBACK TO lan_post"));
                } catch (...) {
                    // Gone with the whole transaction: the batch fails with
                    // this first cause.
                    if (!t.isActive()) throw;
                    outcome.error = std::current_exception();
                    t.execute(QStringLiteral("ROLLBACK TO lan_post"));
                }
                t.execute(QStringLiteral("RELEASE lan_post"));
            }
            return outcomes;
        });
    });
}

}  // namespace kalvo::lan
