#include "features/appointments/appointment_card_list.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "features/appointments/appointment_card.h"
#include "features/appointments/appointment_list.h"

namespace kalvo {

// The cards one under the other, each as high as its width makes it, as a
// box layout places them when given the room they ask for. Given less, a
// box layout squeezes every card and lays each one out anew, and the list
// is given less each time cards are added, until the panel around it has
// grown: here the cards keep their heights and only a card whose width or
// height changes is laid out again.
class AppointmentCardList::Column : public QLayout {
public:
    explicit Column(QWidget* parent) : QLayout(parent) {}
    ~Column() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override {
        _items.push_back(item);
        invalidate();
    }
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return index >= 0 && index < _items.size() ? _items[index] : nullptr; }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= _items.size()) return nullptr;
        QLayoutItem* item = _items.takeAt(index);
        invalidate();
        return item;
    }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        if (width != _hfwWidth) {
            _hfwWidth = width;
            _hfwHeight = placed(width, nullptr);
        }
        return _hfwHeight;
    }
    int minimumHeightForWidth(int width) const override { return heightForWidth(width); }
    QSize sizeHint() const override { return measured(&QLayoutItem::sizeHint); }
    QSize minimumSize() const override { return measured(&QLayoutItem::minimumSize); }
    void invalidate() override {
        _hfwWidth = -1;
        QLayout::invalidate();
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        const QRect inner = contentsRect();
        placed(inner.width(), &inner);
    }

private:
    // The height the items take at `width`; placed within `into` when given.
    int placed(int width, const QRect* into) const {
        const QMargins m = contentsMargins();
        const int inner = into ? width : width - m.left() - m.right();
        int y = into ? into->top() : m.top();
        bool first = true;
        for (QLayoutItem* item : _items) {
            if (item->isEmpty()) continue;
            if (!first) y += spacing();
            first = false;
            const int w = qBound(item->minimumSize().width(), inner, item->maximumSize().width());
            const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
            if (into) item->setGeometry(QRect(into->left(), y, w, h));
            y += h;
        }
        return into ? y - into->top() : y + m.bottom();
    }

    QSize measured(QSize (QLayoutItem::*size)() const) const {
        const QMargins m = contentsMargins();
        int w = 0;
        int h = 0;
        bool first = true;
        for (QLayoutItem* item : _items) {
            if (item->isEmpty()) continue;
            const QSize s = (item->*size)();
            w = qMax(w, s.width());
            h += s.height() + (first ? 0 : spacing());
            first = false;
        }
        return {w + m.left() + m.right(), h + m.top() + m.bottom()};
    }

    QList<QLayoutItem*> _items;
    mutable int _hfwWidth = -1;
    mutable int _hfwHeight = 0;
};

AppointmentCardList::AppointmentCardList(QList<AppointmentSections> hiddenSections, GapText gapText, QWidget* parent)
    : QWidget(parent), _hidden(std::move(hiddenSections)), _gapText(std::move(gapText)) {
    setObjectName(QStringLiteral("appointmentCardList"));
    _layout = new Column(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(8);
}

AppointmentCardList::AppointmentCardList(const QList<Appointment>& appointments,
                                         QList<AppointmentSections> hiddenSections, GapText gapText, QWidget* parent)
    : AppointmentCardList(std::move(hiddenSections), std::move(gapText), parent) {
    setAppointments(appointments);
}

void AppointmentCardList::setAppointments(const QList<Appointment>& appointments) {
    ++_generation;
    _appointments = appointments;
    _spare << _shown;
    _shown.clear();
    _tabOrdered = 0;
    for (const Shown& s : std::as_const(_spare)) {
        _layout->removeWidget(s.card);
        s.card->hide();
    }
    addCards(true);
}

void AppointmentCardList::addCards(bool limited) {
    // A card shown in a list on screen lays out the list and every layout
    // around it at once, and a card not yet given a width lays itself out
    // at a guessed one: the cards take the list's width first and the list
    // is laid out once for all of them, when it next lays out.
    const bool onScreen = isVisible();
    if (onScreen) _layout->setEnabled(false);
    int made = 0;
    for (qsizetype i = _shown.size(); i < _appointments.size(); ++i) {
        const Appointment& a = _appointments[i];
        const int ordinal = int(i) + 1;
        std::optional<QString> gap;
        if (i + 1 < _appointments.size() && _gapText) gap = _gapText(wholeDaysApart(a.date, _appointments[i + 1].date));
        auto same = std::find_if(_spare.begin(), _spare.end(), [&](const Shown& s) {
            return s.ordinal == ordinal && s.gap == gap && s.card->appointment() == a;
        });
        if (same != _spare.end()) {
            _shown << *same;
            _spare.erase(same);
        } else {
            if (limited && made == kFirstCards) break;
            _shown << Shown{new AppointmentCard(a, _hidden, gap, ordinal, this), ordinal, gap};
            ++made;
        }
        AppointmentCard* card = _shown.last().card;
        if (onScreen && card->width() != width()) {
            card->ensurePolished();
            card->resize(width(), card->heightForWidth(width()));
        }
        _layout->addWidget(card);
        card->show();
    }
    if (onScreen) {
        _layout->setEnabled(true);
        _layout->invalidate();
    }
    if (made > 0 || !_spare.isEmpty()) orderTabStops();
    if (!isComplete()) {
        // The rest after what is waiting to be drawn (and laid out, to tell
        // how far the view reaches); gone with the list.
        QTimer::singleShot(0, this, [this, generation = _generation] {
            if (generation == _generation) addCardsNearView();
        });
        return;
    }
    // A card may be the sender of what led here (its done box): delete later.
    for (const Shown& s : std::as_const(_spare)) s.card->deleteLater();
    _spare.clear();
    emit completed();
}

void AppointmentCardList::followScrollArea() {
    QScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea*>(w);
    if (area == _scrollArea) return;
    if (_scrollArea) {
        _scrollArea->verticalScrollBar()->disconnect(this);
        _scrollArea->viewport()->removeEventFilter(this);
    }
    _scrollArea = area;
    if (!area) return;
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { addCardsNearView(); });
    area->viewport()->installEventFilter(this);
}

bool AppointmentCardList::viewNearsEnd() const {
    QWidget* view = _scrollArea->viewport();
    if (!view->isVisible() || !isVisible()) return false;
    // Where the last card made ends, in the view, as the list is laid out
    // at its width.
    const int top = mapTo(view, QPoint(0, 0)).y();
    const int end = top + _layout->totalHeightForWidth(width());
    return end < 2 * view->height();
}

void AppointmentCardList::addCardsNearView() {
    followScrollArea();
    if (!_scrollArea) {
        if (!isComplete()) addCards(false);
        return;
    }
    while (!isComplete() && viewNearsEnd()) addCards(true);
}

void AppointmentCardList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!isComplete()) QTimer::singleShot(0, this, [this] { addCardsNearView(); });
}

bool AppointmentCardList::eventFilter(QObject* watched, QEvent* event) {
    if (_scrollArea && watched == _scrollArea->viewport() && event->type() == QEvent::Resize && !isComplete())
        QTimer::singleShot(0, this, [this] { addCardsNearView(); });
    return QWidget::eventFilter(watched, event);
}

namespace {

// A card's tab stops in the order its window's focus chain holds them. A
// card's widgets join the chain as they are made, right after it, so the
// walk from the card is short; it ends at the latest when it comes round.
QList<QWidget*> tabStopsOf(QWidget* card) {
    QWidget* const top = card->window();
    qsizetype left = (card->focusPolicy() & Qt::TabFocus) ? 1 : 0;
    for (const QWidget* w : card->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == top) ++left;
    QList<QWidget*> stops;
    QWidget* w = card;
    while (left > 0) {
        if ((w->focusPolicy() & Qt::TabFocus) && (w == card || card->isAncestorOf(w))) {
            stops << w;
            --left;
        }
        w = w->nextInFocusChain();
        if (w == card) break;
    }
    return stops;
}

}  // namespace

void AppointmentCardList::orderTabStops() {
    // A widget made joins the end of its window's focus chain: a card made
    // after the widgets under the list, or a new first card, would be
    // reached after them. The cards come after the list in the chain.
    qsizetype from = 0;
    QWidget* previous = nullptr;
    if (_tabOrdered > 0 && _tabOrdered <= _shown.size() && _lastTabStop) {
        from = _tabOrdered;
        previous = _lastTabStop;
    } else {
        // The last stop before the list; none when the list comes first.
        QWidget* const top = window();
        for (QWidget* w = previousInFocusChain(); w != top && w != this && !previous; w = w->previousInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && !isAncestorOf(w)) previous = w;
    }
    for (qsizetype i = from; i < _shown.size(); ++i) {
        for (QWidget* stop : tabStopsOf(_shown[i].card)) {
            if (previous) QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
    _tabOrdered = _shown.size();
    _lastTabStop = previous;
}

QList<AppointmentCard*> AppointmentCardList::cards() const {
    QList<AppointmentCard*> out;
    for (const Shown& s : _shown) out << s.card;
    return out;
}

QStringList AppointmentCardList::gapTexts() const {
    QStringList out;
    for (const Shown& s : _shown)
        if (s.gap) out << *s.gap;
    return out;
}

}  // namespace kalvo
