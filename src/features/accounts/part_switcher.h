// PartSwitcher: a place in a form that shows one of a few parts, each built
// once. The parts not shown are kept out of the widget tree, so their keys
// occur on screen only while they are shown, and keep what was typed into
// them (text, caret) for when they are shown again. It owns every part.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace kalvo {

class PartSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit PartSwitcher(QWidget* parent = nullptr);
    ~PartSwitcher() override;

    // Takes the part over; the first part added is shown. Returns its index.
    int addPart(QWidget* part);
    void setCurrent(int index);
    int current() const { return _current; }
    QWidget* part(int index) const { return _parts.at(size_t(index)); }

private:
    QVBoxLayout* _layout;
    std::vector<QWidget*> _parts;
    // The parts not shown, by index; empty at the shown one's.
    std::vector<std::unique_ptr<QWidget>> _kept;
    int _current = -1;
};

}  // namespace kalvo
