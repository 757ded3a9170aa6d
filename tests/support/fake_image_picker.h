// An image picker for tests: it answers every pick at once with the paths
// the test gave it (none stands for a cancelled pick) and counts the picks.
// It has a camera only when the test says so.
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

    bool camera = false;
    QStringList cameraAnswer;
    int cameraShots = 0;

    bool hasCamera() const override { return camera; }
    Pending<QStringList> takeCameraPhoto(QWidget*) override {
        ++cameraShots;
        return Pending<QStringList>::resolved(camera ? cameraAnswer.mid(0, 1) : QStringList());
    }
};

}  // namespace kalvo::test
