// The first cell of a data-table row: the record's avatar and title. The
// row shows each record through showItem, so one cell serves many records.
// This base draws a round avatar with the record's picture, or the title's
// first letter until the picture is in or without one (a dot when
// compact), and the title in a tinted box; screens may pass their own cell.
#pragma once

#include <QWidget>

#include "common_widgets/data_table/data_table_item.h"
#include "services/photos/image_source.h"

namespace kalvo {

class DataTableTitleCell : public QWidget {
    Q_OBJECT
public:
    explicit DataTableTitleCell(QWidget* parent = nullptr);
    // Releases the picture from the shared image cache.
    ~DataTableTitleCell() override;

    virtual void showItem(const DataTableItem& item, bool compact);

    const QString& title() const { return _title; }
    bool hasPicture() const { return !_picture.isNull(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius() const { return _compact ? 1 : 20; }
    // Asks the photo store for the item's picture; "" for none.
    void askForPicture(const QString& rowId, const QString& name);
    void dropPicture();

    QString _title;
    bool _archived = false;
    bool _compact = false;
    ImageSource _picture;
    // rowId/name of the picture asked for last.
    QString _askedKey;
};

}  // namespace kalvo
