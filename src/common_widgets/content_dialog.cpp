/*
 * Builds a frameless dialog as a card with a title row, one content widget and an action bar that
 * stays hidden until it gets an action. The window is larger than the card by a transparent
 * margin, in which paintEvent() draws the shadow. At each show fitInsideWindow() limits the size
 * to the room around the parent, moves a content that does not fit into a scroll area, and places
 * the dialog. Actions close it through closeWith(), while Escape goes through reject(), which can
 * be switched off.
 */
#include "common_widgets/content_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common_widgets/icons.h"
#include "common_widgets/popup_placement.h"
#include "common_widgets/theme.h"

namespace kalvo {

namespace {
// The margin on each side between the card and the window's edge. Sizes passed to
// setMaximumDialogSize() leave it out.
constexpr int kShadowRoom = 12;
constexpr int kPadding = 24;

// The content of a dialog taller (or wider) than its window: as large as
// the content wants, but willing to shrink and scroll.
class DialogScrollArea : public QScrollArea {
public:
    explicit DialogScrollArea(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("contentDialogScroll"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        // Neither the area nor its viewport fills its background, so the card painted by the
        // dialog shows through.
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
    }
    // Asks for the content's full size plus the scroll bar's width. QScrollArea's own hint is
    // capped at a modest size and would make the dialog scroll too early.
    QSize sizeHint() const override {
        const QSize bar(verticalScrollBar()->sizeHint().width(), 0);
        return widget() ? widget()->sizeHint() + bar : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override { return QSize(80, 60); }
    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override {
        // The content gets the width less the scroll bar, so its wrapped height is measured at
        // that narrower width.
        return widget() ? widget()->heightForWidth(width - verticalScrollBar()->sizeHint().width()) : -1;
    }
};

}  // namespace

// Copies the theme's colours at the time of the call; a later change of theme needs a new style
// passed to setDialogStyle().
ContentDialogStyle ContentDialogStyle::fromTheme() {
    const ThemeColors& c = Theme::colors();
    ContentDialogStyle s;
    s.bodyColor = c.surface;
    s.actionBarColor = c.surfaceAlt;
    QColor shadow = c.neutral;
    shadow.setAlphaF(0.2f);
    s.shadowColor = shadow;
    return s;
}

ContentDialog::ContentDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), _style(ContentDialogStyle::fromTheme()) {
    setObjectName(QStringLiteral("contentDialog"));
    // Needed for the see-through margin and rounded corners; an opaque window would show a filled
    // rectangle behind the card.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::WindowModal);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom, kShadowRoom);
    _card = new QWidget(this);
    outer->addWidget(_card);
    auto* cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    _body = new QWidget(_card);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    _bodyLayout->setSpacing(12);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    _titleIcon = new QLabel(_body);
    _titleIcon->hide();
    _title = new QLabel(_body);
    _title->setObjectName(QStringLiteral("contentDialogTitle"));
    _title->setWordWrap(true);
    // Shown once there is a title: an empty one would leave a blank band.
    _title->hide();
    titleRow->addWidget(_titleIcon);
    titleRow->addWidget(_title, 1);
    _bodyLayout->addLayout(titleRow);
    cardLayout->addWidget(_body, 1);

    _actionBar = new QWidget(_card);
    _actionBar->setObjectName(QStringLiteral("contentDialogActions"));
    _actionLayout = new QHBoxLayout(_actionBar);
    _actionLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    _actionLayout->setSpacing(8);
    _actionBar->hide();
    cardLayout->addWidget(_actionBar);

    setMinimumWidth(320 + 2 * kShadowRoom);
    setMaximumDialogSize(QSize(548, 756));
    // Comes last because it sets the font of `_title`, which has to exist by then.
    setDialogStyle(_style);
}

// A title icon already set keeps its size, since setTitle() renders it from the style's title
// size; set the style first.
void ContentDialog::setDialogStyle(const ContentDialogStyle& style) {
    _style = style;
    QFont f = _title->font();
    f.setPixelSize(qRound(style.titleSize));
    f.setWeight(static_cast<QFont::Weight>(style.titleWeight));
    _title->setFont(f);
    update();
}

// `size` is that of the card: 548 by 756 allows a window of 572 by 780.
void ContentDialog::setMaximumDialogSize(const QSize& size) {
    _mostSize = size;
    setMaximumSize(size + QSize(2 * kShadowRoom, 2 * kShadowRoom));
}

void ContentDialog::setTitle(const QString& text, const QString& iconName, const QColor& iconColor) {
    _title->setText(text);
    _title->setVisible(!text.isEmpty() || !iconName.isEmpty());
    if (iconName.isEmpty()) {
        _titleIcon->hide();
    } else {
        _titleIcon->setPixmap(Icons::pixmap(iconName, qRound(_style.titleSize), iconColor, devicePixelRatioF()));
        _titleIcon->show();
    }
}

// Takes over `content` and deletes the one before it, so a caller must not pass the same widget
// twice. Null leaves the dialog without content.
void ContentDialog::setContent(QWidget* content) {
    // Taken out first because QScrollArea::setWidget() deletes the old widget at once, while
    // deleteLater() waits for the event loop.
    if (_scroll) _scroll->takeWidget();
    if (_content) _content->deleteLater();
    _content = content;
    if (!content) return;
    if (_scroll)
        _scroll->setWidget(content);
    else
        _bodyLayout->addWidget(content, 1);
}

bool ContentDialog::isScrolling() const { return _scroll != nullptr; }

// Moves the content into a scroll area for the rest of the dialog's life; later contents go there
// too. Needs a content and no scroll area yet, which fitInsideWindow() checks.
void ContentDialog::scrollContent() {
    _scroll = new DialogScrollArea(_body);
    _bodyLayout->removeWidget(_content);
    _scroll->setWidget(_content);
    _bodyLayout->addWidget(_scroll, 1);
    // Layouts skip hidden widgets, so without this the sizes read straight afterwards would leave
    // the content out.
    _scroll->show();
    // The layouts above keep the sizes they had until told.
    for (QWidget* w : {static_cast<QWidget*>(_scroll), _body, _card}) w->updateGeometry();
    // From the inside out, since fitInsideWindow() reads the outer layout's sizes as soon as this
    // returns.
    for (QLayout* l : {static_cast<QLayout*>(_bodyLayout), _card->layout(), layout()}) l->invalidate();
}

void ContentDialog::setContentText(const QString& text, qreal fontSize) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("contentDialogText"));
    // Wrapping makes the text's height depend on the dialog's width, which is why
    // fitInsideWindow() asks for a height at a given width.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = label->font();
    f.setPixelSize(qRound(fontSize));
    label->setFont(f);
    setContent(label);
}

// A click closes the dialog with `answer` as its result. A null `style` keeps the button's
// standard look.
QPushButton* ContentDialog::addAction(const QString& text, int answer, const ButtonStyle* style) {
    auto* button = new QPushButton(text, _actionBar);
    button->setObjectName(QStringLiteral("contentDialogAction"));
    button->setMinimumHeight(32);
    if (style) applyButtonStyle(button, *style);
    connect(button, &QPushButton::clicked, this, [this, answer] { closeWith(answer); });
    addActionWidget(button);
    return button;
}

void ContentDialog::addActionWidget(QWidget* widget) {
    widget->setParent(_actionBar);
    // Equal stretch shares the bar's width among the actions.
    _actionLayout->addWidget(widget, 1);
    _actions.push_back(widget);
    _actionBar->show();
}

// Calls done() directly, so an action closes the dialog even when reject() is switched off.
void ContentDialog::closeWith(int answer) { QDialog::done(answer); }

void ContentDialog::reject() {
    if (_dismissible) QDialog::reject();
}

void ContentDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fitInsideWindow();
}

// Settles the size before the position: first the limit, then scrolling if needed, then the wanted
// size, and last the place.
void ContentDialog::fitInsideWindow() {
    const QRect room = popup_placement::roomOf(parentWidget());
    QSize most = _mostSize + QSize(2 * kShadowRoom, 2 * kShadowRoom);
    if (!room.isEmpty()) most = most.boundedTo(room.size());
    // A content the room cannot hold scrolls inside the dialog, so that its
    // action bar and its edges stay on screen.
    if (_content && !_scroll) {
        QLayout* whole = layout();
        const int width = qMin(whole->totalSizeHint().width(), most.width());
        const int needed = whole->hasHeightForWidth() ? whole->totalHeightForWidth(width) : whole->totalSizeHint().height();
        const QSize least = whole->totalMinimumSize();
        // Scrolls when the height needed at the allowed width, or the layout's minimum in either
        // direction, exceeds the limit. With a limit of 780, wrapped text that needs 900 scrolls.
        if (needed > most.height() || least.width() > most.width() || least.height() > most.height()) scrollContent();
    }
    // Lowered first because in Qt a minimum wins over a smaller maximum: in a room 300 wide, the
    // constructor's minimum of 344 would push the dialog past the edge.
    setMinimumSize(minimumSize().boundedTo(most));
    setMaximumSize(most);
    // Its own size, not adjustSize(): that one also keeps a window to two
    // thirds of the screen, which cut wide dialogs.
    QLayout* whole = layout();
    QSize wanted = whole->totalSizeHint().expandedTo(minimumSize()).boundedTo(most);
    // The height is taken again at the final width, because wrapped text grows taller when the
    // width was cut; the next line applies the limits to it once more.
    if (whole->hasHeightForWidth()) wanted.setHeight(whole->totalHeightForWidth(wanted.width()));
    wanted = wanted.expandedTo(minimumSize()).boundedTo(most);
    QRect placed(QPoint(), wanted);
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr)
        placed.moveCenter(host->mapToGlobal(host->rect().center()));
    else
        placed.moveTopLeft(pos());
    // Centring on the host can push the dialog over the edge of the room, so it is fitted in
    // afterwards.
    setGeometry(popup_placement::fitInside(placed, room));
}

void ContentDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(_card->geometry());
    // A soft shadow: a few widening, fading outlines.
    QColor shadow = _style.shadowColor;
    const int steps = 5;
    // Runs from the largest outline to the smallest, so the layers add up towards the card. The
    // alpha factor rises from 1/6 to 5/6, and with a blur of 10 the growth beyond the spread falls
    // from 5 to 1.
    for (int i = steps; i >= 1; --i) {
        QColor c = shadow;
        c.setAlphaF(shadow.alphaF() * (1.0f - float(i) / (steps + 1)));
        const qreal grow = _style.shadowSpread + _style.shadowBlur * i / (2.0 * steps);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(card.adjusted(-grow, -grow + _style.shadowOffsetY, grow, grow + _style.shadowOffsetY),
                          _style.radius + grow, _style.radius + grow);
    }
    QPainterPath clip;
    clip.addRoundedRect(card, _style.radius, _style.radius);
    // Keeps the square corners of the two fills inside the card's rounded outline.
    p.setClipPath(clip);
    p.fillRect(card, _style.bodyColor);
    if (_actionBar->isVisible()) {
        // The bar's geometry is relative to the card, so it is shifted by the card's corner to get
        // the dialog's coordinates.
        QRectF bar = QRectF(_actionBar->geometry()).translated(card.topLeft());
        p.fillRect(bar, _style.actionBarColor);
    }
    p.setClipping(false);
    p.setPen(QPen(Theme::colors().border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), _style.radius, _style.radius);
}

}  // namespace kalvo
