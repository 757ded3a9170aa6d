/*
 * Each feed writes its latest value into its own slot of _data and asks for a rebuild, which is
 * posted to the delivery queue once, however many feeds speak before it runs.
 */
#include "core/m_stream_builder.h"

#include "core/delivery_queue.h"

namespace kalvo {

MStreamBuilder::MStreamBuilder(const std::vector<AnyStream*>& streams, Builder builder, QObject* parent)
    : QObject(parent), _builder(std::move(builder)), _data(streams.size()) {
    for (size_t i = 0; i < streams.size(); ++i) {
        _subscriptions.push_back(streams[i]->listenAny([this, i](const std::any& value) {
            _data[i] = value;
            markForRebuild();
        }));
    }
    build();
}

void MStreamBuilder::markForRebuild() {
    // Several feeds notifying in one turn give one rebuild, still in this turn.
    if (_rebuildQueued) return;
    _rebuildQueued = true;
    DeliveryQueue::instance().post(this, [this] {
        // Cleared before building, so a change arriving while the builder runs queues another
        // rebuild.
        _rebuildQueued = false;
        build();
    });
}

void MStreamBuilder::build() {
    if (_builder) _builder(_data);
}

}  // namespace kalvo
