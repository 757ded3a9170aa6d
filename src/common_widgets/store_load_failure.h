// What a view shows in place of what a store feeds it once the store's
// table failed to load: the error (which table, and SQLite's reason) and a
// Retry button that reads the table again. A table that could not be read
// is not an empty clinic, so no count, sum or "nothing here" text stands
// in its place.
#pragma once

#include <QFrame>
#include <functional>
#include <vector>

#include "core/observable.h"

class QPushButton;

namespace kalvo {

class InfoBar;

// One store's load, as a view follows it.
struct StoreLoad {
    // Why the last load failed; "" once one succeeded.
    ObservableState<QString>* error = nullptr;
    // Reads the table again.
    std::function<void()> retry;

    template <class S>
    static StoreLoad of(S& store) {
        return {&store.loadError, [&store] { store.load(); }};
    }
};

// The first failure among `loads`; "" when every table loaded.
QString firstLoadFailure(const std::vector<StoreLoad>& loads);

class StoreLoadFailure : public QFrame {
    Q_OBJECT
public:
    explicit StoreLoadFailure(QWidget* parent = nullptr);
    // Follows `loads`: shows the first failure, and Retry reads each
    // failed table again.
    StoreLoadFailure(std::vector<StoreLoad> loads, QWidget* parent = nullptr);

    // Shows `message` with `retry` behind the button (none hides it).
    void setFailure(const QString& message, std::function<void()> retry = {});
    bool hasFailure() const;
    QString message() const;

    const std::vector<StoreLoad>& loads() const { return _loads; }
    InfoBar* bar() const { return _bar; }
    QPushButton* retryButton() const { return _retry; }

private:
    void showLoads();

    std::vector<StoreLoad> _loads;
    std::function<void()> _retryAction;
    InfoBar* _bar;
    QPushButton* _retry;
};

// Puts a StoreLoadFailure in `content`'s place in its parent's layout
// while any of `loads` has failed, and `content` back once all have
// loaded, for content that is otherwise always shown. Gives the failure's
// widget, which follows the loads.
StoreLoadFailure* showLoadFailureInPlaceOf(QWidget* content, std::vector<StoreLoad> loads);

}  // namespace kalvo
