// Digests of stored values: 64 bits that tell one stored form of a row, or
// one id, from another without keeping it. They are made on whichever
// thread reads the rows, so they read nothing but what they are given.
#pragma once

#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kalvo::db {

// Takes values one after another; equal runs of values give equal digests,
// and any other run gives another digest but by a one in 2^64 chance.
class Digest64 {
public:
    void add(std::uint64_t word) {
        _state = mix(_state ^ word);
        ++_words;
    }
    // The length first, so runs of bytes cannot run into each other.
    void addBytes(const char* data, size_t length);
    std::uint64_t value() const { return mix(_state ^ (_words * 0x9e3779b97f4a7c15ULL)); }

private:
    static std::uint64_t mix(std::uint64_t x) {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        x ^= x >> 31;
        return x;
    }
    std::uint64_t _state = 0x243f6a8885a308d3ULL;
    std::uint64_t _words = 0;
};

// The digest of an id as its row holds it (UTF-8 text), and the same digest
// of the id a record was made with.
std::uint64_t idDigest(std::string_view utf8);
std::uint64_t idDigest(QStringView id);

}  // namespace kalvo::db
