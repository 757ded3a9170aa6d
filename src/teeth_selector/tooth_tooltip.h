// The name of a tooth shown in a small box above it while the pointer rests on
// the tooth. It lies over the whole window so it can reach past the chart.
#pragma once

#include <QPointer>
#include <QWidget>

#include "teeth_selector/text_style.h"

namespace kalvo {

class ToothTooltip : public QWidget {
    Q_OBJECT
public:
    explicit ToothTooltip(QWidget* window);

    // Shows the text centred above `anchor` (window coordinates), or below it
    // when there is no room above.
    void showFor(const QString& text, const QRect& anchor, const QColor& background, const TextStyle& style);

    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect boxRect() const;

    QString _text;
    QColor _background;
    TextStyle _style;
};

}  // namespace kalvo
