// Switches the interface language for one test the way the application
// does at a saved language: the text tables, then the window's writing
// direction. English again, left to right, when it goes out of scope.
#pragma once

#include <QApplication>

#include "services/localization/localization.h"

namespace kalvo::test {

class InterfaceLanguage {
public:
    explicit InterfaceLanguage(int index) { use(index); }
    ~InterfaceLanguage() { use(0); }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

private:
    static void use(int index) {
        kalvo::locale().setCurrentIndex(index);
        QApplication::setLayoutDirection(kalvo::locale().s().direction() == Direction::rtl ? Qt::RightToLeft
                                                                                           : Qt::LeftToRight);
    }
};

}  // namespace kalvo::test
