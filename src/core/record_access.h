// Uniform reads of any record kind for shared views and the panel frame:
// title, picture, JSON text, archived flag. Record kinds may give their title
// and picture as members or as functions.
#pragma once

#include <QString>
#include <optional>
#include <type_traits>

namespace kalvo::record {

namespace detail {
inline std::optional<QString> nonEmpty(const QString& s) { return s.isEmpty() ? std::nullopt : std::optional(s); }
inline std::optional<QString> nonEmpty(const std::optional<QString>& s) {
    return s && !s->isEmpty() ? s : std::nullopt;
}
}  // namespace detail

template <class R>
QString title(const R& r) {
    if constexpr (requires { { r.title() } -> std::convertible_to<QString>; })
        return r.title();
    else
        return r.title;
}

// The file name of the record's picture, none when it has none.
template <class R>
std::optional<QString> avatar(const R& r) {
    if constexpr (requires { r.avatar(); })
        return detail::nonEmpty(r.avatar());
    else
        return std::nullopt;
}

// The record whose photo folder holds the picture, none for the record itself.
template <class R>
std::optional<QString> imageRowId(const R& r) {
    if constexpr (requires { r.imageRowId(); })
        return detail::nonEmpty(r.imageRowId());
    else
        return std::nullopt;
}

template <class R>
bool isArchived(const R& r) {
    return r.archived.value_or(false);
}

// The compact text of the record's JSON form: what change checks compare.
template <class R>
QString jsonText(const R& r) {
    return QString::fromStdString(r.toJson().dump());
}

}  // namespace kalvo::record
