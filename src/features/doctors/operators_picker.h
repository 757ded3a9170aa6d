// OperatorsPicker: the doctors of an appointment, as a strict chip input
// over the present doctors (key "fieldOperators"). Its suggestions follow
// every change of the doctors store; the chips stay as the user left them.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "core/stream.h"

namespace kalvo {

class TagInputWidget;

class OperatorsPicker : public QWidget {
    Q_OBJECT
public:
    OperatorsPicker(const QStringList& selectedIDs, std::function<void(const QStringList&)> onChanged,
                    QWidget* parent = nullptr);

    TagInputWidget* input() const { return _input; }

private:
    TagInputWidget* _input;
    Subscription _doctorChanges;
};

}  // namespace kalvo
