// One label of a row: the label's name in the pill colour, a short divider
// and the value, on a soft gradient; an active pill (the search equals its
// value) ends with a check mark. Laid out left to right in every language.
#pragma once

#include <QColor>
#include <QWidget>

namespace kalvo {

class DataTablePill : public QWidget {
    Q_OBJECT
public:
    explicit DataTablePill(QWidget* parent = nullptr);

    // labelText is the already translated key; a text of zero-width spaces
    // only (a tag) shows the value alone.
    void setPill(bool active, const QColor& color, const QString& labelKey, const QString& labelText, const QString& value);

    bool isActive() const { return _active; }
    const QColor& color() const { return _color; }
    const QString& labelKey() const { return _labelKey; }
    const QString& value() const { return _value; }
    QString labelText() const { return _labelText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool showsLabel() const;
    QFont labelFont() const;
    QFont valueFont() const;

    bool _active = false;
    QColor _color;
    QString _labelKey;
    QString _labelText;
    QString _value;
    bool _pressed = false;
    // Measured once per text and font: a page of rows asks it many times
    // while laying out.
    mutable QSize _sizeHint;
};

}  // namespace kalvo
