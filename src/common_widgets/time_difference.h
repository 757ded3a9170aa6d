// The line under an appointment card telling the time to the next one: the
// text in bold muted grey between two small glyphs facing each other,
// always laid out left to right.
#pragma once

#include <QWidget>

class QLabel;

namespace kalvo {

class TimeDifference : public QWidget {
    Q_OBJECT
public:
    explicit TimeDifference(const QString& text, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* _text;
};

}  // namespace kalvo
