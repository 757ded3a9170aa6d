// The first cell of a data-table row: the record's avatar and title. The
// row shows each record through showItem, so one cell serves many records.
// This base draws a round avatar with the title's first letter (a dot when
// compact) and the title in a tinted box; screens may pass their own cell.
#pragma once

#include <QWidget>

#include "common_widgets/data_table/data_table_item.h"

namespace kalvo {

class DataTableTitleCell : public QWidget {
    Q_OBJECT
public:
    explicit DataTableTitleCell(QWidget* parent = nullptr);

    virtual void showItem(const DataTableItem& item, bool compact);

    const QString& title() const { return _title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius() const { return _compact ? 1 : 20; }

    QString _title;
    bool _archived = false;
    bool _compact = false;
};

}  // namespace kalvo
