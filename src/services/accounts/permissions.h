// Permissions (permissions): this computer's six users-can-access switches
// (doctors, patients, appointments, lab work, expenses, statistics), kept in
// the box "permissions", and the working copy the settings card edits. No
// access decision reads them; a save or a refresh only tells `updated`,
// which start-up follows to rebuild the route table. The switches follow
// the current user whenever they are loaded.
#pragma once

#include <QList>
#include <QStringList>

#include "core/box/observable_persisting_object.h"

namespace kalvo {

class CurrentUserInfo;

// The value of the switches' update notice; it carries nothing.
struct PermissionsUpdated {
    bool operator==(const PermissionsUpdated&) const = default;
};

class Permissions : public ObservablePersistingObject<Permissions> {
public:
    static inline const QString kBoxName = QStringLiteral("permissions");
    static constexpr int kCount = 6;

    // The permission key behind each position.
    static const QStringList& keys();
    // The text key of each position's label.
    static const QStringList& textKeys();

    // `allOn` gives six true switches at first (the hosted demonstration).
    explicit Permissions(const CurrentUserInfo& user, bool allOn = false);

    // The saved switches.
    QList<bool> list;
    // The working copy.
    QList<bool> draft;
    // Tells of each save and each refresh of the saved switches (not of
    // edits to the working copy). Listen to its stream to hear only those
    // after you started listening.
    ObservableBase<PermissionsUpdated> updated;

    bool edited() const;
    void save();
    void reset();
    // Switches one position of the working copy.
    void setDraft(int index, bool on);
    // Fills the saved switches from the current user: all on for an
    // administrator, the user's permissions otherwise; nothing without a
    // session.
    void refreshPermissions();

    void fromJson(const Json& map) override;
    Json toJson() const override;

private:
    static Json toJsonList(const QList<bool>& flags);

    const CurrentUserInfo& _user;
};

Permissions& permissions();

}  // namespace kalvo
