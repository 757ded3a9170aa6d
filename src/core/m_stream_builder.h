// MStreamBuilder: rebuilds a view from the latest value of each of several
// change feeds. The view owns it (QObject parent); its subscriptions end
// with it.
#pragma once

#include <QObject>
#include <any>
#include <functional>
#include <vector>

#include "core/stream.h"

namespace kalvo {

class MStreamBuilder : public QObject {
    Q_OBJECT
public:
    using Builder = std::function<void(const std::vector<std::any>& data)>;

    // Subscribes to every feed once and builds at once with empty values.
    MStreamBuilder(const std::vector<AnyStream*>& streams, Builder builder, QObject* parent);

    const std::vector<std::any>& data() const { return _data; }

private:
    void markForRebuild();
    void build();

    Builder _builder;
    std::vector<std::any> _data;
    std::vector<Subscription> _subscriptions;
    bool _rebuildQueued = false;
};

}  // namespace kalvo
