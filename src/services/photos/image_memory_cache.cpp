/*
 * Keeps image handles in a vector ordered by insertion and searches it linearly, which the small
 * entry limit keeps cheap.
 */
#include "services/photos/image_memory_cache.h"

#include <algorithm>

namespace kalvo {

std::optional<ImageSource> ImageMemoryCache::find(const QString& key) const {
    for (const auto& [k, source] : _entries) {
        if (k == key) return source;
    }
    return std::nullopt;
}

void ImageMemoryCache::insert(const QString& key, const ImageSource& source) {
    // Removing the old entry first prevents duplicates and makes a replaced key the newest, so it
    // is dropped last.
    std::erase_if(_entries, [&key](const auto& e) { return e.first == key; });
    _entries.emplace_back(key, source);
    while (_entries.size() > kMaxEntries) _entries.erase(_entries.begin());
}

void ImageMemoryCache::removeKeysContaining(const QString& text) {
    std::erase_if(_entries, [&text](const auto& e) { return e.first.contains(text); });
}

ImageMemoryCache& imgMemoryCache() {
    static ImageMemoryCache cache;
    return cache;
}

}  // namespace kalvo
