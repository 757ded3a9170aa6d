// The line under an appointment card telling the time to the next one: the
// text in bold muted grey between two small glyphs facing each other,
// always laid out left to right. Drawn rather than made of labels: every
// card but the last of a list has one.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace kalvo {

class TimeDifference : public QWidget {
    Q_OBJECT
public:
    explicit TimeDifference(const QString& text, QWidget* parent = nullptr);

    QString text() const { return _text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    QSize textSize() const;

    QString _text;
    QPixmap _before;
    QPixmap _after;
    mutable QSize _textSize;
};

}  // namespace kalvo
