#include "common_widgets/time_difference.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common_widgets/icons.h"

namespace kalvo {

TimeDifference::TimeDifference(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timeDifference"));
    setLayoutDirection(Qt::LeftToRight);
    const QColor grey(0xFF8A8886);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    layout->addStretch(1);
    auto* before = new QLabel(this);
    before->setPixmap(Icons::pixmap(QStringLiteral("chevronRight"), 10, grey, devicePixelRatioF()));
    layout->addWidget(before);
    _text = new QLabel(text, this);
    _text->setObjectName(QStringLiteral("timeDifferenceText"));
    // Set, not styled: every card but the last of a list has one.
    QPalette colours = _text->palette();
    colours.setColor(QPalette::WindowText, grey);
    _text->setPalette(colours);
    QFont bold = _text->font();
    bold.setBold(true);
    _text->setFont(bold);
    layout->addWidget(_text);
    auto* after = new QLabel(this);
    after->setPixmap(Icons::pixmap(QStringLiteral("chevronLeft"), 10, grey, devicePixelRatioF()));
    layout->addWidget(after);
    layout->addStretch(1);
}

QString TimeDifference::text() const { return _text->text(); }

}  // namespace kalvo
