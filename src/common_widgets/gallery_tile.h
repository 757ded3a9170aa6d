// One photo tile of the grid gallery: the thumbnail cropped to the square
// (a turning ring until it arrives), an optional delete button and an
// optional "+N" mark over the last photo shown.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "services/photos/image_source.h"

class QToolButton;

namespace kalvo {

class ProgressRing;

class GalleryTile : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRadius = 8;

    // `overflowCount` > 0 puts the "+N" mark on the tile.
    GalleryTile(const QString& rowId, const QString& name, int side, bool deletable, int overflowCount,
                QWidget* parent = nullptr);

    const QString& name() const { return _name; }
    bool hasThumbnail() const { return _thumbnail.has_value(); }
    QToolButton* deleteButton() const { return _deleteButton; }
    QWidget* overflowMark() const { return _mark; }

signals:
    // A tap on the thumbnail or on the mark.
    void opened(const QString& name);
    void deleteRequested(const QString& name);
    // The thumbnail arrived and is now drawn.
    void thumbnailShown(const ImageSource& source);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showThumbnail(const ImageSource& source);

    QString _name;
    std::optional<ImageSource> _thumbnail;
    ProgressRing* _ring;
    QToolButton* _deleteButton = nullptr;
    QWidget* _mark = nullptr;
};

}  // namespace kalvo
