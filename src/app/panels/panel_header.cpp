/*
 * Builds a row of title, store name and tool buttons once, then brings it up to date from the
 * panel's state at each refresh(). The constructor puts an empty widget in the title's place, so
 * itemTitle() is null until the first refresh() swaps in a real title. Close and switcher clicks
 * leave as signals for the owner to act on, while the minimize button flips the shared
 * panelsMinimized value itself.
 */
#include "app/panels/panel_header.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "app/panels/panel.h"
#include "app/shell/routes.h"
#include "common_widgets/icons.h"
#include "common_widgets/item_title.h"
#include "common_widgets/progress_ring.h"
#include "common_widgets/theme.h"
#include "services/localization/localization.h"

namespace kalvo {

PanelHeader::PanelHeader(std::shared_ptr<Panel> panel, QWidget* parent) : QWidget(parent), _panel(std::move(panel)) {
    setObjectName(QStringLiteral("panelHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 6, 6);
    row->setSpacing(6);

    _storeName = new QLabel(this);
    _storeName->setObjectName(QStringLiteral("panelStoreName"));
    QFont f = _storeName->font();
    f.setPointSizeF(10.5);
    _storeName->setFont(f);
    // No minimum width and an Ignored policy keep the length of the store name out of the row's
    // width. The label takes what is left over, so a long name is cut instead of pushing the
    // buttons aside.
    _storeName->setMinimumWidth(0);
    _storeName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* fade = new QGraphicsOpacityEffect(_storeName);
    fade->setOpacity(0.7);
    _storeName->setGraphicsEffect(fade);

    auto tool = [this](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    _switcher = tool("panelSwitcher");
    _switcher->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont bold = _switcher->font();
    bold.setBold(true);
    bold.setPointSize(12);
    _switcher->setFont(bold);
    _minimize = tool("panelMinimize");
    _close = tool("panelClose");
    _ring = new ProgressRing(this);
    _ring->setFixedSize(20, 20);
    _ring->setStrokeWidth(2.5);

    // The title goes in first; refresh() replaces it.
    row->addWidget(new QWidget(this));
    row->addWidget(_storeName, 1);
    row->addWidget(_switcher);
    row->addWidget(_minimize);
    row->addWidget(_ring);
    row->addWidget(_close);

    connect(_close, &QToolButton::clicked, this, &PanelHeader::closeRequested);
    connect(_switcher, &QToolButton::clicked, this, &PanelHeader::switcherRequested);
    connect(_minimize, &QToolButton::clicked, this,
            [] { routes().panelsMinimized.set(!routes().panelsMinimized()); });
}

void PanelHeader::refresh(bool isNew, bool narrow) {
    const bool archived = _panel->subject().archived().value_or(false);
    // Archived wins over new: an archived record gets the archive icon whatever isNew says.
    const QString icon = archived ? QStringLiteral("archive") : isNew ? QStringLiteral("add") : QStringLiteral("edit");
    // The icon and the neutral colour are fixed when an ItemTitle is made, so a change in either
    // needs a new one. After a first save, for example, "add" becomes "edit" and the title is
    // replaced; otherwise the same widget is only repainted.
    if (!_title || icon != _titleIcon || archived != _titleArchived) {
        // The title's callback holds the panel weakly, so it does not keep the panel alive by
        // itself; with the panel gone it gives an empty title.
        std::weak_ptr<Panel> weak = _panel;
        auto source = [weak]() -> RecordTitle {
            auto p = weak.lock();
            if (!p) return {};
            return p->title ? RecordTitle::titleOnly(*p->title) : p->subject().title();
        };
        auto* title = new ItemTitle(source, 13, 116, icon,
                                    archived ? std::optional<QColor>(Theme::colors().neutral) : std::nullopt, 13, this);
        title->setFixedWidth(qRound(kTitleBoxWidth));
        auto* row = static_cast<QHBoxLayout*>(layout());
        // replaceWidget() hands the old layout item back to the caller, so the item is deleted
        // here and its widget later, from the event loop. On the first call the old widget is the
        // placeholder at index 0.
        QLayoutItem* old = row->replaceWidget(_title ? static_cast<QWidget*>(_title) : row->itemAt(0)->widget(), title);
        if (old) {
            if (old->widget()) old->widget()->deleteLater();
            delete old;
        }
        _title = title;
        _titleIcon = icon;
        _titleArchived = archived;
    }
    // A title given by the opener keeps its source in sync on each drawing.
    _title->update();

    _storeName->setText(txt(_panel->storeSingularName()));
    _storeName->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::colors().neutral.name()));

    const int open = routes().panels().size();
    // With one panel open there is nothing to switch to; with three the button shows "3".
    _switcher->setVisible(open > 1);
    _switcher->setIcon(Icons::icon(QStringLiteral("switcher")));
    _switcher->setText(QString::number(open));

    _minimize->setVisible(narrow);
    _minimize->setIcon(Icons::icon(routes().panelsMinimized() ? QStringLiteral("chevronUp")
                                                              : QStringLiteral("chevronDown")));
    const bool busy = _panel->busy();
    // The ring and the close button take turns, so a busy panel offers no close button here.
    _ring->setVisible(busy);
    _close->setVisible(!busy);
    _close->setIcon(Icons::icon(QStringLiteral("close")));
}

void PanelHeader::mousePressEvent(QMouseEvent* event) {
    emit tapped();
    QWidget::mousePressEvent(event);
}

}  // namespace kalvo
