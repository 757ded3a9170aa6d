// ItemTitle: any record as a round avatar followed by its title in a tinted
// box. The avatar shows the record's picture when it has one, else an icon
// or the title's first letter; its colour follows the title, so one title
// keeps one colour everywhere.
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "common_widgets/record_title.h"
#include "services/photos/image_source.h"

namespace kalvo {

class ItemTitle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr qreal kDefaultFontSize = 14;

    // `source` is read again at every drawing.
    ItemTitle(RecordTitleSource source, qreal radius, qreal maxWidth, const QString& icon = QString(),
              std::optional<QColor> color = std::nullopt, std::optional<qreal> fontSize = std::nullopt,
              QWidget* parent = nullptr);
    ItemTitle(const RecordTitle& record, qreal radius, qreal maxWidth, const QString& icon = QString(),
              std::optional<QColor> color = std::nullopt, std::optional<qreal> fontSize = std::nullopt,
              QWidget* parent = nullptr);
    // Releases the picture from the shared image cache.
    ~ItemTitle() override;

    void setRecord(const RecordTitle& record);
    RecordTitle record() const { return _source ? _source() : RecordTitle(); }

    // The colour the avatar and box take: given, archived grey, or by title.
    QColor avatarColor() const;
    // What the avatar shows over its colour: "icon:<name>", the letter, or "".
    QString avatarContent() const;
    bool hasPicture() const { return !_picture.isNull(); }
    // The title as drawn (cut with an ellipsis when too long).
    QString shownTitle() const;
    QRectF titleBox() const;
    // The width that shows the avatar and the whole title, up to the
    // maximum width: what an entry of a scrolling row keeps.
    int naturalWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the title font tells of a title, measured once for it: lists
    // and cards draw their titles again and again.
    struct Measured {
        QString title;
        qreal textWidth = 0;
        qreal height = 0;
        // The title cut to the width last asked for.
        qreal elidedFor = -1;
        QString elided;
    };

    void askForPicture(const RecordTitle& r);
    QFont titleFont() const;
    const Measured& measured(const QString& title) const;
    // The title box at its own width, before the widget's width cuts it.
    qreal fullBoxWidth() const;

    RecordTitleSource _source;
    qreal _radius;
    qreal _maxWidth;
    QString _icon;
    std::optional<QColor> _color;
    qreal _fontSize;
    ImageSource _picture;
    QString _askedKey;
    mutable std::optional<Measured> _measured;
};

}  // namespace kalvo
