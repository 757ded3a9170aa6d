// A label whose size hints are measured once for plain text that does not
// wrap: a QLabel lays its text out three times to tell its size, and an
// appointment card has a dozen labels. Labels of the same text and font
// share the measurement. Anything else (wrapped or rich text, pictures)
// is measured as any label measures it.
#pragma once

#include <QLabel>
#include <optional>

namespace kalvo {

class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(QWidget* parent = nullptr) : PlainLabel(QString(), parent) {}
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // What a measurement depends on besides the font.
    struct Inputs {
        QString text;
        Qt::Alignment alignment;
        int indent = 0;
        int margin = 0;
        int frameWidth = 0;
        QMargins contents;
        QSize minimum;
        bool operator==(const Inputs&) const = default;
    };

    // The size a label gives its text; none when it is not plain unwrapped text.
    std::optional<QSize> plainSize() const;

    mutable std::optional<std::pair<Inputs, QSize>> _measured;
};

}  // namespace kalvo
