// Open panels for tests: the ids of the records the "open panels" hold,
// opened and closed by the test; each change notifies the followers.
#pragma once

#include <QStringList>

#include "common_widgets/open_panels.h"

namespace kalvo::test {

class FakeOpenPanels : public OpenPanels {
public:
    bool any() const override { return !_open.isEmpty(); }
    bool holds(const QString& recordId) const override { return _open.contains(recordId); }
    void bringToFront(const QString& recordId) override { broughtToFront << recordId; }
    Subscription follow(std::function<void()> changed) override {
        return _changes.listen([changed = std::move(changed)](const QStringList&) { changed(); });
    }

    // The panels open from now on, one per record id.
    void show(QStringList recordIds) {
        _open = std::move(recordIds);
        _changes.publish(_open);
    }

    // The records whose panels were brought to the front, in order.
    QStringList broughtToFront;

private:
    QStringList _open;
    Stream<QStringList> _changes;
};

}  // namespace kalvo::test
