// The line between the command bar and the rows: the count of rows shown
// and of matching records, the sort chips, the sort box and the direction
// button.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace kalvo {

class DataTableListController : public QWidget {
    Q_OBJECT
public:
    explicit DataTableListController(QWidget* parent = nullptr);

    // sortKeys: the title sort's key followed by the sortable label keys;
    // the entry at position i sorts by i - 1 (the title sort is -1).
    void showState(qsizetype rowsShown, qsizetype filteredCount, const QStringList& sortKeys, qint64 sortBy,
                   qint64 sortDirection);
    void setChipsVisible(bool visible);

    QLabel* countLabel() const { return _count; }
    QWidget* chips() const { return _chips; }
    QList<QToolButton*> chipButtons() const { return _chipButtons; }
    QComboBox* sortBox() const { return _sortBox; }
    QToolButton* directionButton() const { return _direction; }

signals:
    void sortByChosen(qint64 index);
    void directionToggled();

private:
    void rebuildSortEntries(const QStringList& sortKeys);

    QLabel* _count;
    QWidget* _chips;
    QHBoxLayout* _chipsLayout;
    QList<QToolButton*> _chipButtons;
    QComboBox* _sortBox;
    QToolButton* _direction;
    QStringList _sortKeys;
    bool _sortKeysBuilt = false;
    int _sortLanguage = -1;
    qint64 _sortBy = -1;
};

}  // namespace kalvo
