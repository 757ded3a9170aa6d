// A version reader whose answer each test writes as a function (it may also
// throw, as a broken reader would).
#pragma once

#include <functional>
#include <utility>

#include "services/app_state/version_service.h"

namespace kalvo::test {

class FakeVersionReader : public VersionReader {
public:
    explicit FakeVersionReader(std::function<Pending<QString>()> answer) : _answer(std::move(answer)) {}
    Pending<QString> read() override { return _answer(); }

private:
    std::function<Pending<QString>()> _answer;
};

}  // namespace kalvo::test
