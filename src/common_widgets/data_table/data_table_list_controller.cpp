/*
 * Shows how many rows are listed and offers the sort in two equivalent ways, a row of chips and a
 * drop-down box, beside a direction button. It does not change the sort itself: choices leave as
 * signals, and the widgets follow when showState is called with the resulting state. That call
 * refreshes the count, marks and icons in place, and builds the chips and box entries anew only
 * when the keys or the language differ from those remembered at the last build.
 */
#include "common_widgets/data_table/data_table_list_controller.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "common_widgets/icons.h"
#include "common_widgets/placed_combo_box.h"
#include "services/localization/localization.h"
#include "utils/colors.h"

namespace kalvo {

namespace {

constexpr int kChipsGap = 30;
constexpr qreal kRaisedElevation = 12;

const QString kChipStyle = QStringLiteral(
    "QToolButton { border: 1px solid rgba(128,128,128,0.35); border-radius: 13px; padding: 3px 10px;"
    " background: transparent; }"
    "QToolButton:hover { background: rgba(128,128,128,0.12); }"
    "QToolButton:checked { background: palette(base); border-color: palette(highlight); }");

// A direction of 1 or more gives the up icon; 0 and negative values give the down icon.
QIcon sortIcon(qint64 direction) {
    return Icons::icon(direction < 1 ? QStringLiteral("sortDown") : QStringLiteral("sortUp"));
}

}  // namespace

DataTableListController::DataTableListController(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(6);

    _count = new QLabel(this);
    _count->setObjectName(QStringLiteral("dataTableCount"));
    QFont countFont = _count->font();
    countFont.setPixelSize(11);
    countFont.setBold(true);
    _count->setFont(countFont);
    QPalette countPalette = _count->palette();
    countPalette.setColor(QPalette::WindowText, accentBlue().light);
    _count->setPalette(countPalette);
    layout->addWidget(_count);

    _chips = new QWidget(this);
    _chips->setObjectName(QStringLiteral("dataTableSortChips"));
    _chipsLayout = new QHBoxLayout(_chips);
    _chipsLayout->setContentsMargins(kChipsGap, 6, 0, 12);
    _chipsLayout->setSpacing(6);
    layout->addWidget(_chips);
    layout->addStretch(1);

    _sortBox = new PlacedComboBox(this);
    _sortBox->setObjectName(QStringLiteral("dataTableSortBy"));
    _sortBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // This signal comes only from a user's choice, so setting the index in showState does not echo
    // back as a request.
    connect(_sortBox, &QComboBox::activated, this, [this](int index) {
        emit sortByChosen(_sortBox->itemData(index).toLongLong());
    });
    layout->addWidget(_sortBox);

    _direction = new QToolButton(this);
    _direction->setObjectName(QStringLiteral("toggleSortDirection"));
    _direction->setAutoRaise(true);
    connect(_direction, &QToolButton::clicked, this, &DataTableListController::directionToggled);
    layout->addWidget(_direction);
}

void DataTableListController::rebuildSortEntries(const QStringList& sortKeys) {
    _sortKeys = sortKeys;
    _sortLanguage = kalvo::locale().currentIndex();
    _sortKeysBuilt = true;
    // Deletion waits for the event loop because a chip's own click may have led here through the
    // signal it emits, and the chip must outlive its handler.
    for (auto* chip : _chipButtons) chip->deleteLater();
    _chipButtons.clear();
    {
        const QSignalBlocker block(_sortBox);
        _sortBox->clear();
    }
    for (qsizetype i = 0; i < sortKeys.size(); ++i) {
        // The first key has the value -1 and further keys count from 0: for byTitle, age, city the
        // values are -1, 0, 1, so sortBy 1 marks the chip at position 2.
        const qint64 value = i - 1;
        auto* chip = new QToolButton(_chips);
        chip->setObjectName(QStringLiteral("dataTableSortChip_") + sortKeys.at(i));
        chip->setText(txt(sortKeys.at(i)));
        chip->setCheckable(true);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setStyleSheet(kChipStyle);
        // Tapping the current sort reverses it; any other chip sorts by its key.
        connect(chip, &QToolButton::clicked, this, [this, value] {
            // Compares with the sort held at click time, which showState updates, so the chips
            // need no reconnecting when the sort changes.
            if (_sortBy == value)
                emit directionToggled();
            else
                emit sortByChosen(value);
        });
        _chipsLayout->addWidget(chip);
        _chipButtons.push_back(chip);

        const QSignalBlocker block(_sortBox);
        const QString entry = i == 0 ? txt(sortKeys.at(i))
                                     : txt(QStringLiteral("by")) + QLatin1Char(' ') + txt(sortKeys.at(i));
        _sortBox->addItem(entry, QVariant::fromValue<qint64>(value));
    }
}

void DataTableListController::showState(qsizetype rowsShown, qsizetype filteredCount, const QStringList& sortKeys,
                                        qint64 sortBy, qint64 sortDirection) {
    _count->setText(txt(QStringLiteral("showing")) + QLatin1Char(' ') + QString::number(rowsShown) +
                    QLatin1Char('/') + QString::number(filteredCount));
    // Built again for new keys or in a new language.
    if (!_sortKeysBuilt || sortKeys != _sortKeys || _sortLanguage != kalvo::locale().currentIndex())
        rebuildSortEntries(sortKeys);
    _sortBy = sortBy;

    for (qsizetype i = 0; i < _chipButtons.size(); ++i) {
        QToolButton* chip = _chipButtons.at(i);
        const bool checked = sortBy == i - 1;
        // Set on every call, because a click on a checkable chip has already flipped its mark:
        // tapping the current one unchecks it until this restores it.
        chip->setChecked(checked);
        chip->setIcon(checked ? sortIcon(sortDirection) : QIcon());
        if (checked && !chip->graphicsEffect()) {
            auto* shadow = new QGraphicsDropShadowEffect(chip);
            shadow->setBlurRadius(kRaisedElevation);
            shadow->setOffset(0, 2);
            shadow->setColor(QColor(0, 0, 0, 70));
            chip->setGraphicsEffect(shadow);
        } else if (!checked && chip->graphicsEffect()) {
            chip->setGraphicsEffect(nullptr);
        }
    }

    {
        const QSignalBlocker block(_sortBox);
        // A sortBy with no entry gives -1, which leaves the box without a selection, just as no
        // chip is checked then.
        const int index = _sortBox->findData(QVariant::fromValue<qint64>(sortBy));
        _sortBox->setCurrentIndex(index);
    }
    _direction->setIcon(sortIcon(sortDirection));
}

// The box and the direction button stay, so sorting remains possible while the chips are hidden.
void DataTableListController::setChipsVisible(bool visible) { _chips->setVisible(visible); }

}  // namespace kalvo
