/*
 * Draws a set of teeth as child views scaled to fit the widget, and lets the user select one by
 * clicking. The selected flags live in the tooth set; build() passes them to the views together
 * with the colours and borders from the parameters. tap() changes the flags, calls build() and
 * then reports through onChange. Placing the views, painting the labels and finding the tooth
 * under the pointer all use scale() and canvasOrigin(), so they agree at each widget size.
 */
#include "teeth_selector/teeth_selector.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

#include "teeth_selector/load_teeth.h"
#include "teeth_selector/tooth_tooltip.h"
#include "teeth_selector/tooth_view.h"

namespace kalvo {

namespace {
// Caption placement in document units.
constexpr double captionInset = 10;
constexpr double captionAboveMiddle = 11;
constexpr double captionPixelSize = 14;
}  // namespace

TeethSelector::TeethSelector(const TeethSelectorParameters& parameters, QWidget* parent)
    : TeethSelector(loadTeeth(), parameters, parent) {}

TeethSelector::TeethSelector(ToothSet teeth, const TeethSelectorParameters& parameters, QWidget* parent)
    : QWidget(parent), _teeth(std::move(teeth)), _parameters(parameters) {
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent() could not
    // close the tooltip when the pointer leaves its tooth.
    setMouseTracking(true);
    // The views have to exist before build(), which looks each one up by id.
    createViews();
    build(false);
}

TeethSelector::~TeethSelector() {
    // The tooltip's parent is usually the window, so it would outlive the chart if it were not
    // deleted here; deleting null does nothing.
    delete _tooltip.data();
}

void TeethSelector::createViews() {
    // Created in document order, so later teeth lie above earlier ones.
    for (const QString& id : _teeth.ids()) _views.insert(id, new ToothView(id, _teeth.tooth(id), this));
}

void TeethSelector::setParameters(const TeethSelectorParameters& parameters) {
    _parameters = parameters;
    build(true);
}

// Ids above 50 depend on showPrimary and those below on showPermanent, so "51" is primary and "11"
// permanent. An id that is not a number counts as 0 and so as permanent.
bool TeethSelector::isToothShown(const QString& id) const {
    const int number = id.toInt();
    if (!_parameters.showPrimary && number >= 50) return false;
    if (!_parameters.showPermanent && number <= 50) return false;
    return _teeth.contains(id);
}

void TeethSelector::build(bool fade) {
    _tooltips.clear();
    for (const QString& id : _teeth.ids()) {
        ToothView* view = _views.value(id);
        const bool shown = isToothShown(id);
        // Read before setVisible() changes it. isHidden() tells of the view's own state, so it
        // also works while the chart itself is not on screen.
        const bool wasShown = !view->isHidden();
        view->setVisible(shown);
        if (!shown) continue;
        const Tooth& tooth = _teeth.tooth(id);
        view->setSelectedKey(tooth.selected);
        // Selection wins over a fill colour set for the id; a tooth with neither gets the
        // unselected colour.
        const QColor fill = tooth.selected ? _parameters.selectedColor
                                           : _parameters.fillColors.value(id, _parameters.unselectedColor);
        const ToothBorder border(tooth.path, _parameters.strokeWidths.value(id, _parameters.defaultStrokeWidth),
                                 _parameters.strokeColors.value(id, _parameters.defaultStrokeColor));
        // A tooth that was not drawn before appears as it is, without a fade.
        view->showLook({fill, border}, fade && wasShown);
        if (_parameters.notation) _tooltips.insert(id, _parameters.notation(id));
    }
    // Hidden teeth keep their selected flag and so their key.
    for (const QString& id : _teeth.ids()) {
        if (!isToothShown(id)) _views.value(id)->setSelectedKey(_teeth.tooth(id).selected);
    }
    if (!_tooltipTooth.isEmpty() && !isToothShown(_tooltipTooth)) hideTooltip();
    placeViews();
    update();
}

// The smaller ratio keeps the whole document in view: 200 x 400 in a widget of 300 x 500 gives
// 1.25, and canvasOrigin() then leaves 25 free on the left and right. A document without area
// gives 1, which avoids dividing by zero.
double TeethSelector::scale() const {
    const QSizeF canvas = _teeth.size;
    if (canvas.width() <= 0 || canvas.height() <= 0) return 1;
    return qMin(width() / canvas.width(), height() / canvas.height());
}

QPointF TeethSelector::canvasOrigin() const {
    const double s = scale();
    return {(width() - _teeth.size.width() * s) / 2, (height() - _teeth.size.height() * s) / 2};
}

QPointF TeethSelector::toWidget(const QPointF& documentPoint) const {
    return canvasOrigin() + documentPoint * scale();
}

QPointF TeethSelector::toDocument(const QPointF& widgetPoint) const {
    // A widget without width or height has scale 0, which must not be divided by.
    const double s = scale();
    return s > 0 ? (widgetPoint - canvasOrigin()) / s : QPointF();
}

void TeethSelector::placeViews() {
    const QPointF origin = canvasOrigin();
    const double s = scale();
    for (ToothView* view : std::as_const(_views)) view->place(origin, s);
}

QString TeethSelector::toothAt(const QPointF& widgetPoint) const {
    const QPointF point = toDocument(widgetPoint);
    const QStringList& ids = _teeth.ids();
    // Backwards, so that where teeth overlap the upper one is found.
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        if (!isToothShown(*it)) continue;
        const Tooth& tooth = _teeth.tooth(*it);
        // The rectangle is tested first as the cheaper check. covers() wants the point relative to
        // its corner: with the corner at (100, 50), the point (112, 58) becomes (12, 8).
        if (tooth.rect.contains(point) && tooth.covers(point - tooth.rect.topLeft())) return *it;
    }
    return {};
}

void TeethSelector::tap(const QString& id) {
    if (!_teeth.contains(id)) return;
    for (const QString& other : _teeth.ids()) {
        // Keeps at most one tooth selected. Tapping the selected tooth again clears it, and
        // onChange then gets an empty list.
        if (other != id) _teeth.tooth(other).selected = false;
    }
    Tooth& tapped = _teeth.tooth(id);
    tapped.selected = !tapped.selected;
    build(true);
    // Last, so a caller that replaces this chart finds it in a settled state.
    if (_parameters.onChange) _parameters.onChange(_teeth.selectedIds());
}

QSize TeethSelector::sizeHint() const {
    return _teeth.size.toSize();
}

QSize TeethSelector::minimumSizeHint() const {
    return (_teeth.size / 4).toSize();
}

bool TeethSelector::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Only a pointer resting on a tooth opens its tooltip, never a press.
        auto* help = static_cast<QHelpEvent*>(event);
        const QString id = _pressedTooth.isEmpty() ? toothAt(help->pos()) : QString();
        if (id.isEmpty())
            hideTooltip();
        else
            showTooltip(id);
        return true;
    }
    return QWidget::event(event);
}

void TeethSelector::paintEvent(QPaintEvent*) {
    // The captions lie beneath the teeth.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // From here on coordinates are document units, so the labels grow with the teeth. Translating
    // comes first because the origin is in widget pixels.
    painter.translate(canvasOrigin());
    painter.scale(scale(), scale());
    QFont captionFont = font();
    captionFont.setPixelSize(static_cast<int>(captionPixelSize));
    painter.setFont(captionFont);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(captionFont);
    // drawText() wants the baseline, so the ascent is added to this top edge; a document 400 high
    // puts the top at 189.
    const double top = _teeth.size.height() / 2 - captionAboveMiddle;
    const double baseline = top + metrics.ascent();
    painter.drawText(QPointF(captionInset, baseline), _parameters.rightLabel);
    // The right label stands at the left edge; this one is moved in by its own width so that it
    // ends at the inset.
    painter.drawText(QPointF(_teeth.size.width() - captionInset - metrics.horizontalAdvance(_parameters.leftLabel),
                             baseline),
                     _parameters.leftLabel);
}

void TeethSelector::resizeEvent(QResizeEvent*) {
    placeViews();
}

void TeethSelector::mousePressEvent(QMouseEvent* event) {
    hideTooltip();
    if (event->button() != Qt::LeftButton) {
        // An ignored press goes on to the parent widget, as does a left press beside the teeth.
        event->ignore();
        return;
    }
    _pressedTooth = toothAt(event->position());
    if (_pressedTooth.isEmpty()) event->ignore();
}

void TeethSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Emptied at each left release, even when the pointer has left the tooth, since a tooth still
    // held as pressed would block tooltips. A tap needs press and release on the same tooth.
    const QString pressed = std::exchange(_pressedTooth, QString());
    if (!pressed.isEmpty() && toothAt(event->position()) == pressed) tap(pressed);
}

void TeethSelector::mouseMoveEvent(QMouseEvent* event) {
    if (!_tooltipTooth.isEmpty() && toothAt(event->position()) != _tooltipTooth) hideTooltip();
    QWidget::mouseMoveEvent(event);
}

void TeethSelector::leaveEvent(QEvent* event) {
    hideTooltip();
    QWidget::leaveEvent(event);
}

void TeethSelector::hideEvent(QHideEvent* event) {
    // Hiding the chart does not hide a tooltip whose parent is the window.
    hideTooltip();
    QWidget::hideEvent(event);
}

void TeethSelector::showTooltip(const QString& id) {
    QWidget* host = window();
    if (!host || host == this) host = this;
    if (!_tooltip) _tooltip = new ToothTooltip(host);
    const Tooth& tooth = _teeth.tooth(id);
    // Document units become widget pixels here and host coordinates in the next step, as the host
    // is the tooltip's parent.
    const QRectF inWidget(toWidget(tooth.rect.topLeft()), tooth.rect.size() * scale());
    const QRect anchor(mapTo(host, inWidget.topLeft().toPoint()), inWidget.size().toSize());
    _tooltipTooth = id;
    _tooltip->showFor(_tooltips.value(id), anchor, _parameters.tooltipColor, _parameters.tooltipTextStyle);
}

void TeethSelector::hideTooltip() {
    // Cleared even when no tooltip exists yet; an empty id means that none is open.
    _tooltipTooth.clear();
    if (_tooltip) _tooltip->hide();
}

}  // namespace kalvo
