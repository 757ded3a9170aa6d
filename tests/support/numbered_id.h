// Ids such as "p12" for rows that tests make in a loop.
#pragma once

#include <string>

namespace kalvo::test {

// `prefix` followed by `n`, built by appending: GCC 12 at -O3 gives false
// overflow and overlap warnings for `"p" + std::to_string(n)`, which
// -Werror turns into a failed build.
inline std::string numbered(const char* prefix, int n) {
    std::string out(prefix);
    out += std::to_string(n);
    return out;
}

}  // namespace kalvo::test
