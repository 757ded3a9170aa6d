// An image picker for tests: it answers every pick at once with the paths
// the test gave it (none stands for a cancelled pick) and counts the picks.
#pragma once

#include <QStringList>

#include "common_widgets/inputs/image_picker.h"

namespace kalvo::test {

class FakeImagePicker : public ImagePicker {
public:
    QStringList answer;
    QList<int> limits;

    Pending<QStringList> pickImages(QWidget*, int limit) override {
        limits << limit;
        return Pending<QStringList>::resolved(answer.mid(0, limit));
    }
};

}  // namespace kalvo::test
