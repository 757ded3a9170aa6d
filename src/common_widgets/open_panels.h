// Which editing panels are open, as the shared widgets that change with them
// see it: the data table hides its sort chips while one is open and offers
// no archive or restore for a record that one holds. The shell installs the
// real one, over its panel stack, at start-up; tests install their own.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "core/stream.h"
#include "utils/seam.h"

namespace kalvo {

class OpenPanels {
public:
    virtual ~OpenPanels() = default;

    // Whether any editing panel is open.
    virtual bool any() const = 0;
    // Whether an open panel holds the record with this id.
    virtual bool holds(const QString& recordId) const = 0;
    // Brings the open panel of the record to the front of the panel stack;
    // nothing when none holds it.
    virtual void bringToFront(const QString& recordId) = 0;
    // Calls `changed` after each change of the open panels, until the
    // subscription ends.
    virtual Subscription follow(std::function<void()> changed) = 0;
};

// The open panels slot. Used while empty, it logs so and answers as if no
// panel were open.
Seam<OpenPanels>& openPanelsSeam();
// The installed one.
OpenPanels& openPanels();

}  // namespace kalvo
