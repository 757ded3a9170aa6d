// Installs a fake into a seam for as long as it lives, then puts back what
// the slot held before (the real implementation the test's start-up put
// there).
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "utils/seam.h"

namespace kalvo::test {

template <class I>
class InstalledSeam {
public:
    InstalledSeam(Seam<I>& seam, std::shared_ptr<I> fake) : _seam(seam), _previous(seam.install(std::move(fake))) {}
    // A fake the test owns itself (a local, a member), which must outlive
    // this.
    InstalledSeam(Seam<I>& seam, I& fake) : InstalledSeam(seam, std::shared_ptr<I>(&fake, [](I*) {})) {}
    ~InstalledSeam() { _seam.install(std::move(_previous)); }
    InstalledSeam(const InstalledSeam&) = delete;
    InstalledSeam& operator=(const InstalledSeam&) = delete;

private:
    Seam<I>& _seam;
    std::shared_ptr<I> _previous;
};

// A fake installed case by case (in init(), within a case, in cleanup()):
// each install replaces the last at once, and clear() puts back what the
// slot held before the first.
template <class I>
class CaseByCaseSeam {
public:
    explicit CaseByCaseSeam(Seam<I>& seam) : _seam(seam) {}

    void install(std::shared_ptr<I> fake) {
        if (_installed)
            _seam.install(std::move(fake));
        else
            _installed.emplace(_seam, std::move(fake));
    }
    void clear() { _installed.reset(); }

private:
    Seam<I>& _seam;
    std::optional<InstalledSeam<I>> _installed;
};

}  // namespace kalvo::test
