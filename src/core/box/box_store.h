// The registry of open boxes. Opening a name that is open (or still opening)
// gives the same box; names are taken in lower case.
#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "core/box/box.h"
#include "core/pending.h"

namespace kalvo {

class BoxStore {
public:
    static BoxStore& instance();

    // Sets the folder used by opens that name none.
    void prepare(const QString& defaultFolder) { _defaultFolder = defaultFolder; }
    const QString& defaultFolder() const { return _defaultFolder; }

    // Opens the box `name` in `folder` (the default folder when empty). The
    // file work runs after the calling code has returned; a failed open is
    // forgotten, so a later open tries again.
    Pending<std::shared_ptr<Box>> open(const QString& name, const QString& folder = QString());

    bool isOpen(const QString& name) const;

    // Closes an open box and releases its lock. The application keeps its
    // boxes open until it ends; tests use this to stand for a restart.
    void close(const QString& name);

private:
    BoxStore() = default;

    QHash<QString, Pending<std::shared_ptr<Box>>> _boxes;
    QString _defaultFolder;
};

}  // namespace kalvo
