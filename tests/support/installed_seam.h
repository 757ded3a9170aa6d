// Installs a fake into a seam for as long as it lives, then puts back what
// the slot held before (the real implementation the test's start-up put
// there).
#pragma once

#include <memory>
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

}  // namespace kalvo::test
