// One row of the data table: check box, the record's title cell and label
// pills in a line that scrolls sideways, and the row-menu button. Rows are
// kept and shown another record on each refresh, so focus and scrolling
// stay where they are.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "common_widgets/data_table/data_table_item.h"

class QCheckBox;
class QSpacerItem;
class QHBoxLayout;
class QToolButton;

namespace kalvo {

class DataTablePill;
class DataTableTitleCell;
class SideScrollLine;

class DataTableRow : public QWidget {
    Q_OBJECT
public:
    // titleCell builds the title cell once; null uses the default cell.
    DataTableRow(const std::function<DataTableTitleCell*(QWidget*)>& titleCell, QWidget* parent = nullptr);

    // labelKeys: the table's label cache, in order; pills show for those the
    // record has a value for, each under the text of its key. Shown again
    // exactly as it shows, the row is left as it is.
    void showItem(const DataTableItem& item, bool selected, bool compact, const QStringList& labelKeys,
                  const QString& searchTerm);

    const QString& id() const { return _id; }
    QCheckBox* checkBox() const { return _checkBox; }
    QToolButton* menuButton() const { return _menuButton; }
    QList<DataTablePill*> visiblePills() const;
    DataTableTitleCell* titleCell() const { return _title; }

signals:
    void selectToggled(const QString& id, bool checked);
    void tapped(const QString& id);
    void pillTapped(const QString& id, DataTablePill* pill);
    void menuRequested(const QString& id, QToolButton* anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What the row shows now, as it was given.
    struct Shown {
        DataTableItem item;
        bool selected = false;
        bool compact = false;
        QStringList labelKeys;
        QString searchTerm;
        int language = -1;
        bool operator==(const Shown&) const = default;
    };

    DataTablePill* pillAt(int index);

    std::optional<Shown> _shown;
    QString _id;
    bool _selected = false;
    bool _compact = false;
    bool _pressed = false;
    QCheckBox* _checkBox;
    QSpacerItem* _leadingDivider;
    QSpacerItem* _trailingDivider;
    SideScrollLine* _inner;
    QWidget* _innerContent;
    QHBoxLayout* _innerLayout;
    DataTableTitleCell* _title;
    QList<DataTablePill*> _pills;
    QToolButton* _menuButton;
};

}  // namespace kalvo
