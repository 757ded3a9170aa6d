// Fixes the LAN mode the database reads, without a settings file. An empty
// function gives the settings' mode back.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "core/settings/lan_mode.h"

namespace kalvo::test {

class TestLanMode : public LanMode {
public:
    explicit TestLanMode(std::function<QString()> mode) : _mode(std::move(mode)) {}
    QString current() const override { return _mode(); }

private:
    std::function<QString()> _mode;
};

inline void setLanMode(std::function<QString()> mode) {
    if (mode)
        lanModeSeam().install(std::make_shared<TestLanMode>(std::move(mode)));
    else
        lanModeSeam().install(std::make_shared<SettingsLanMode>());
}

}  // namespace kalvo::test
