/*
 * Keeps one Pending per lower-case box name, so callers asking for the same box share one opening
 * attempt and its result. An open registers the Pending first and leaves the file work to a job on
 * the delivery queue, which then resolves or rejects it. The map is changed with no lock of its
 * own.
 */
#include "core/box/box_store.h"

#include "core/delivery_queue.h"

namespace kalvo {

BoxStore& BoxStore::instance() {
    static BoxStore store;
    return store;
}

Pending<std::shared_ptr<Box>> BoxStore::open(const QString& name, const QString& folder) {
    const QString key = name.toLower();
    auto it = _boxes.constFind(key);
    if (it != _boxes.constEnd()) return it.value();

    Promise<std::shared_ptr<Box>> promise;
    auto pending = promise.pending();
    _boxes.insert(key, pending);
    // The folder is not part of the key: a name already registered gives its existing box,
    // whatever folder is passed.
    const QString dir = folder.isEmpty() ? _defaultFolder : folder;
    DeliveryQueue::instance().post([this, key, dir, promise, pending] {
        try {
            promise.resolve(Box::open(key, dir));
        } catch (...) {
            // Only forget this attempt, not a newer one made after a close.
            auto current = _boxes.constFind(key);
            if (current != _boxes.constEnd() && current.value().isSameAs(pending)) _boxes.remove(key);
            promise.reject(std::current_exception());
        }
    });
    return pending;
}

bool BoxStore::isOpen(const QString& name) const {
    auto it = _boxes.constFind(name.toLower());
    return it != _boxes.constEnd() && it.value().isSettled() && !it.value().hasError() && it.value().value()->isOpen();
}

void BoxStore::close(const QString& name) {
    const QString key = name.toLower();
    auto it = _boxes.find(key);
    if (it == _boxes.end()) return;
    Pending<std::shared_ptr<Box>> pending = it.value();
    // The entry goes before the box is closed, so a later open starts a new attempt instead of
    // getting the closing box.
    _boxes.erase(it);
    if (pending.isSettled()) {
        if (!pending.hasError()) pending.value()->close();
    } else {
        // A box still being opened cannot be closed yet, so it is closed on arrival; if the
        // opening fails there is nothing to close.
        pending.subscribe([](const std::shared_ptr<Box>& box) { box->close(); }, [](std::exception_ptr) {});
    }
}

}  // namespace kalvo
