// Txt: the text element of the views. It shows a text its caller already
// looked up (it never looks texts up itself), in the current language's
// writing direction unless it is given one, and lays right-to-left text out
// from the right. At every change of the language setting it refreshes in
// place: the direction may change, the words do not.
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "core/stream.h"
#include "services/localization/direction.h"

namespace kalvo {

class Txt : public QWidget {
    Q_OBJECT
public:
    // What happens to text that does not fit.
    enum class Overflow { clip, fade, ellipsis, visible };

    explicit Txt(const QString& text = QString(), QWidget* parent = nullptr);
    ~Txt() override;

    // The shown text; an absent text shows as "".
    QString text() const { return _text; }
    void setText(const QString& text);

    // A given direction wins over the language's; nullopt follows the language.
    std::optional<Direction> direction() const { return _direction; }
    void setDirection(std::optional<Direction> direction);
    // The direction the text is laid out in now.
    Direction effectiveDirection() const;

    // Leading/trailing alignment follows the direction; Qt::AlignAbsolute
    // keeps left and right as they are. Leading and top by default.
    Qt::Alignment alignment() const { return _alignment; }
    void setAlignment(Qt::Alignment alignment);

    Overflow overflow() const { return _overflow; }
    void setOverflow(Overflow overflow);

    qreal textScale() const { return _textScale; }
    void setTextScale(qreal scale);

    // nullopt: as many lines as the text needs; 1 keeps it on one line.
    std::optional<int> maxLines() const { return _maxLines; }
    void setMaxLines(std::optional<int> lines);

    // The text read out by assistive technology in place of the shown one.
    void setSemanticsLabel(const QString& label);
    // The stable key tests and callers find the element by.
    void setKey(const QString& key) { setObjectName(key); }

    void setTextColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Lines;
    Lines layoutLines(qreal width) const;
    QFont scaledFont() const;
    void refresh();

    QString _text;
    std::optional<Direction> _direction;
    Qt::Alignment _alignment = Qt::AlignLeading | Qt::AlignTop;
    Overflow _overflow = Overflow::clip;
    qreal _textScale = 1.0;
    std::optional<int> _maxLines;
    Subscription _languageChanges;
};

}  // namespace kalvo
