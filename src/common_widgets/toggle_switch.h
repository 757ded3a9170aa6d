// An on/off switch: a rounded track with a sliding knob and an optional
// label beside it.
#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace kalvo {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    explicit ToggleSwitch(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    static constexpr int kTrackWidth = 40;
    static constexpr int kTrackHeight = 20;
    QVariantAnimation _knob;
};

}  // namespace kalvo
