// The process-wide cache of image handles that lists and galleries ask for
// again at every redraw: at most 50 entries, the oldest insertion leaves first.
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "services/photos/image_source.h"

namespace kalvo {

class ImageMemoryCache {
public:
    static constexpr size_t kMaxEntries = 50;

    // A hit leaves the entry where it is in the insertion order.
    std::optional<ImageSource> find(const QString& key) const;
    // Adds the entry last, then drops the first inserted while over the limit.
    void insert(const QString& key, const ImageSource& source);
    // Drops every entry whose key contains `text`.
    void removeKeysContaining(const QString& text);
    void clear() { _entries.clear(); }

    size_t size() const { return _entries.size(); }
    bool contains(const QString& key) const { return find(key).has_value(); }

private:
    std::vector<std::pair<QString, ImageSource>> _entries;
};

// The single cache behind getImage.
ImageMemoryCache& imgMemoryCache();

}  // namespace kalvo
