#include "features/appointments/appointment_card.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <QStyle>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <memory>

#include "common_widgets/acrylic_surface.h"
#include "common_widgets/filled_label.h"
#include "common_widgets/grid_gallery.h"
#include "common_widgets/icons.h"
#include "common_widgets/item_title.h"
#include "common_widgets/kept_outline.h"
#include "common_widgets/kept_values.h"
#include "common_widgets/leading_label.h"
#include "common_widgets/payment_pill.h"
#include "common_widgets/plain_label.h"
#include "common_widgets/tap_handler.h"
#include "common_widgets/theme.h"
#include "common_widgets/time_difference.h"
#include "core/printed_form.h"
#include "core/settings/local_settings.h"
#include "features/appointments/appointment_done_tick.h"
#include "features/appointments/appointments.h"
#include "features/patients/patient.h"
#include "features/wiring/record_openers.h"
#include "services/app_state/global_settings_instance.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"
#include "utils/colors.h"

namespace kalvo {

// The card's surface with its edge in its colour, the edge's outer corners
// rounded; the edge is painted over the surface as a child would be, in
// the room the card's row leaves for it at its leading side. The surface
// also paints the body's fixed parts: the date's calendar glyph, each
// section's icon and, above each section, a thin line across the body (a
// card has up to eight sections), so that none needs a widget of its own.
class AppointmentCardSurface : public AcrylicSurface {
public:
    static constexpr int kEdge = 5;
    static constexpr int kEdgeRadius = 5;
    // The room above a section: a gap, the line's band and a gap.
    static constexpr int kGap = 10;
    static constexpr int kBand = 3;
    static constexpr int kGlyph = 14;

    AppointmentCardSurface(const QColor& color, QWidget* parent) : AcrylicSurface(parent), _color(color) {}

    // The layout of the body, whose inner width the lines span.
    void setBody(QLayout* body) { _body = body; }
    // `icon` is drawn at the top of the room `place` holds for it in the
    // section's row, as a label of its size aligned to the top would be.
    void addSection(QWidget* section, const QLayoutItem* place, const QPixmap& icon) {
        _sections.push_back({section, place, icon});
    }
    // The glyph is drawn in the middle of the height `place` is given, as a
    // label of its size would be.
    void setGlyph(const QLayoutItem* place, const QPixmap& glyph) {
        _glyphPlace = place;
        _glyph = glyph;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        AcrylicSurface::paintEvent(event);
        QPainter p(this);
        const QRect edge(isRightToLeft() ? width() - kEdge : 0, 0, kEdge, height());
        const QColor colour = _color;
        paintKeptOutline(
            p, edge, {"appointmentCardEdge", colour.rgba(), 0, kEdgeRadius},
            [&](QPainter& q, const QSize& size) {
                q.setRenderHint(QPainter::Antialiasing);
                const QRectF box(QPointF(0, 0), QSizeF(size));
                const qreal r = qMin(qreal(kEdgeRadius), qMin(box.width(), box.height() / 2));
                QPainterPath path;
                path.moveTo(box.right(), box.top());
                path.lineTo(box.left() + r, box.top());
                path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 90, 90);
                path.lineTo(box.left(), box.bottom() - r);
                path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
                path.lineTo(box.right(), box.bottom());
                path.closeSubpath();
                q.fillPath(path, colour);
            });
        if (_glyphPlace && !_glyph.isNull()) {
            const QRect place = _glyphPlace->geometry();
            p.drawPixmap(place.x() + (place.width() - kGlyph) / 2, place.y() + (place.height() - kGlyph) / 2, _glyph);
        }
        if (_sections.isEmpty() || !_body) return;
        const QRect inner = _body->geometry().marginsRemoved(_body->contentsMargins());
        const QColor line = Theme::colors().border;
        for (const Section& section : std::as_const(_sections)) {
            const QRect row = section.row->geometry();
            // In the middle of the band, as a line frame draws itself.
            const int y = row.top() - kGap - kBand + kBand / 2;
            p.fillRect(QRect(inner.left(), y, inner.width(), 1), line);
            p.drawPixmap(row.topLeft() + section.iconPlace->geometry().topLeft(), section.icon);
        }
    }

private:
    struct Section {
        QWidget* row;
        const QLayoutItem* iconPlace;
        QPixmap icon;
    };

    QColor _color;
    QLayout* _body = nullptr;
    QList<Section> _sections;
    const QLayoutItem* _glyphPlace = nullptr;
    QPixmap _glyph;
};

namespace {

QColor faded(QColor color) {
    color.setAlphaF(0.5);
    return color;
}

QString css(const QColor& color) { return color.name(QColor::HexArgb); }

// Shown at once, before it holds widgets of its own: a widget first shown
// together with its card tells the layout around it that it has changed,
// and each layout of the card would be done again after the card shows.
// Shown while its card is not, it is only marked to show with the card.
template <class W>
W* shownWithCard(W* widget) {
    widget->show();
    return widget;
}

// Lays out each widget of the card that has a layout, innermost first. A
// layout done tells the one around it to be done again; done in this order,
// none around it has been, so none is done twice when the card shows.
void layOutInnermostFirst(QWidget* widget) {
    for (QObject* child : widget->children())
        if (child->isWidgetType()) layOutInnermostFirst(static_cast<QWidget*>(child));
    if (QLayout* layout = widget->layout()) layout->activate();
}

// Colours and fonts below are set, not styled: a patient's cards are made
// by the dozen, and a style sheet on each of their labels costs more than
// the label.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, color);
    widget->setPalette(colours);
}

void setFontOf(QWidget* widget, qreal points, bool bold, bool italic = false) {
    QFont f = widget->font();
    if (points > 0) f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    widget->setFont(f);
}

// The section label's surface: the text colour, faint, so it shows on both themes.
QColor pillTint() {
    QColor tint = Theme::colors().text;
    tint.setAlphaF(0.07);
    return tint;
}

QLabel* iconLabel(const QString& name, int size, const QColor& color, QWidget* parent) {
    auto* label = shownWithCard(new QLabel(parent));
    label->setPixmap(Icons::pixmap(name, size, color, parent ? parent->devicePixelRatioF() : 1));
    label->setFixedSize(size, size);
    return label;
}

QString sectionIcon(AppointmentSections section) {
    switch (section) {
        case AppointmentSections::patient: return QStringLiteral("contact");
        case AppointmentSections::doctors: return QStringLiteral("doctors");
        case AppointmentSections::photos: return QStringLiteral("view");
        case AppointmentSections::preNotes: return QStringLiteral("edit");
        case AppointmentSections::postNotes: return QStringLiteral("edit");
        case AppointmentSections::prescriptions: return QStringLiteral("labworks");
        case AppointmentSections::procedures: return QStringLiteral("check");
        case AppointmentSections::pay: return QStringLiteral("expenses");
    }
    return QString();
}

QString sectionLabel(AppointmentSections section) {
    switch (section) {
        case AppointmentSections::patient: return txt(QStringLiteral("patient"));
        case AppointmentSections::doctors: return txt(QStringLiteral("doctors"));
        case AppointmentSections::photos: return txt(QStringLiteral("photos"));
        case AppointmentSections::preNotes: return txt(QStringLiteral("pre-opNotes"));
        case AppointmentSections::postNotes: return txt(QStringLiteral("post-opNotes"));
        case AppointmentSections::prescriptions: return txt(QStringLiteral("prescription"));
        case AppointmentSections::procedures: return txt(QStringLiteral("procedures"));
        case AppointmentSections::pay:
            return txt(QStringLiteral("pay")) + QLatin1Char('\n') + globalSettings().get(QStringLiteral("currency_______")).value;
    }
    return QString();
}

// The done box as its style sheet draws it, without a sheet of its own:
// every card has one, and a sheet per box is parsed, polished and has its
// tick image read box by box. One hidden box per colour carries the sheet,
// and the cards' boxes of that colour are measured, drawn and hit through
// its style. What it draws for a colour and state is kept, also when no
// box of the colour is left: drawing the sheet's rounded box and its tick
// costs far more than copying them, and a patient's cards show a few
// colours in two or three states.
class DoneBox : public QCheckBox {
public:
    DoneBox(const QColor& colour, QWidget* parent) : QCheckBox(parent), _colour(colour.rgba()), _model(modelOf(colour)) {}

    QSize sizeHint() const override { return _model->box.sizeHint(); }
    QSize minimumSizeHint() const override { return _model->box.minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const qreal ratio = devicePixelRatioF();
        if (!copiesPixelForPixel(p)) {
            _model->box.style()->drawControl(QStyle::CE_CheckBox, &option, &p, &_model->box);
            return;
        }
        // A palette is told by the colours a box may draw with: each box's own palette is a copy of its own.
        const QPalette& colours = option.palette;
        const Key key{_colour,
                      int(option.state),
                      option.rect,
                      int(option.direction),
                      {colours.color(QPalette::Window).rgba(), colours.color(QPalette::WindowText).rgba(),
                       colours.color(QPalette::Base).rgba(), colours.color(QPalette::Text).rgba(),
                       colours.color(QPalette::Button).rgba(), colours.color(QPalette::Highlight).rgba()},
                      ratio};
        static KeptValues<Key, QImage> pictures(256);
        p.drawImage(option.rect.topLeft(), pictures.get(key, [&] {
            QImage picture((QSizeF(option.rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter q(&picture);
            q.translate(-option.rect.topLeft());
            _model->box.style()->drawControl(QStyle::CE_CheckBox, &option, &q, &_model->box);
            q.end();
            return picture;
        }));
    }

    bool hitButton(const QPoint& pos) const override {
        QStyleOptionButton option;
        initStyleOption(&option);
        return _model->box.style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, &_model->box).contains(pos);
    }

private:
    struct Key {
        QRgb colour;
        int state;
        QRect rect;
        int direction;
        std::array<QRgb, 6> colours;
        qreal ratio;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.colour, key.state, key.rect.width(), key.rect.height(), key.direction,
                              qHashRange(key.colours.begin(), key.colours.end()), key.ratio);
        }
    };
    struct Model {
        QCheckBox box;
    };

    // Kept while a box of the colour lives.
    static std::shared_ptr<Model> modelOf(const QColor& colour) {
        static QHash<QRgb, std::weak_ptr<Model>> models;
        if (std::shared_ptr<Model> kept = models.value(colour.rgba()).lock()) return kept;
        auto model = std::make_shared<Model>();
        model->box.setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 18px; height: 18px; border: 2px solid %1;"
                                                " border-radius: 5px; }"
                                                // The tick on the filled box, white.
                                                "QCheckBox::indicator:checked { background: %1;"
                                                " image: url(:/assets/icons/check_white.svg); }")
                                     .arg(css(colour)));
        model->box.ensurePolished();
        models.insert(colour.rgba(), model);
        return model;
    }

    QRgb _colour;
    std::shared_ptr<Model> _model;
};

QLabel* notesLabel(const QString& text, QWidget* parent) {
    // Measured as a plain label: a patient's cards repeat their procedures
    // and often their notes, and the layouts ask each card's height at the
    // same few widths many times over.
    auto* label = shownWithCard(new PlainLabel(text, parent));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(12);
    f.setWeight(QFont::Medium);
    label->setFont(f);
    // Beside its section label also when a Latin note sits in a right-to-left card.
    keepAtLeadingEdge(label);
    return label;
}

}  // namespace

AppointmentCard::AppointmentCard(const Appointment& appointment, QList<AppointmentSections> hiddenSections,
                                 std::optional<QString> timeDifference, int ordinal, QWidget* parent)
    : QWidget(parent), _appointment(appointment), _color(cardColor(appointment)) {
    setObjectName(QStringLiteral("appointmentCard_") + appointment.id);
    for (AppointmentSections s : allAppointmentSections())
        if (!hiddenSections.contains(s) && hasContent(appointment, s)) _shown << s;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(buildSide(), 0, Qt::AlignTop);

    auto* card = shownWithCard(new AppointmentCardSurface(_color, this));
    card->setObjectName(QStringLiteral("acCard"));
    card->setRadius(5);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(0);
    cardRow->addSpacing(AppointmentCardSurface::kEdge);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(8, 8, 8, 8);
    content->setSpacing(0);
    cardRow->addLayout(content, 1);
    card->setBody(content);
    content->addLayout(buildHeader(card, ordinal));
    for (AppointmentSections s : std::as_const(_shown)) {
        content->addSpacing(AppointmentCardSurface::kGap + AppointmentCardSurface::kBand + AppointmentCardSurface::kGap);
        content->addWidget(buildSection(card, s));
    }
    row->addWidget(card, 1);
    outer->addLayout(row);

    if (timeDifference) outer->addWidget(shownWithCard(new TimeDifference(*timeDifference, this)));

    _settingsChanges = localSettings().stream().listen([this](LocalSettings* const&) { refreshDateLine(); });
    // Measured with the style's fonts.
    ensurePolished();
    layOutInnermostFirst(this);
}

QColor AppointmentCard::cardColor(const Appointment& appointment) {
    if (appointment.archived.value_or(false)) {
        const QColor icon = Theme::colors().icon;
        return icon.isValid() ? icon : QColor(0xFF323130);
    }
    if (appointment.isMissed()) return accentRed().normal;
    return getDeterministicItem(colorsWithoutYellow(), appointment.id, accentBlue()).light;
}

QString AppointmentCard::datePattern(const QString& dateFormat) {
    return QStringLiteral("E ") + dayOrMonthFirst(dateFormat, QStringLiteral("d/MM"), QStringLiteral("MM/d")) +
           QStringLiteral(" yyyy - hh:mm a");
}

bool AppointmentCard::hasContent(const Appointment& a, AppointmentSections section) {
    switch (section) {
        case AppointmentSections::patient: return a.findPatient() != nullptr;
        case AppointmentSections::doctors: return !a.operators().isEmpty();
        case AppointmentSections::photos: return !a.imgs.isEmpty();
        case AppointmentSections::preNotes: return !a.preOpNotes.isEmpty();
        case AppointmentSections::postNotes: return !a.postOpNotes.isEmpty();
        case AppointmentSections::prescriptions: return !a.prescriptions.isEmpty();
        case AppointmentSections::procedures: return !a.proceduresSummary().isEmpty();
        case AppointmentSections::pay: return a.price != 0 || a.paid != 0;
    }
    return false;
}

QString AppointmentCard::dateLine() const { return _date->text(); }

QList<PaymentPill*> AppointmentCard::paymentPills() const { return findChildren<PaymentPill*>(); }

QWidget* AppointmentCard::buildSide() {
    auto* side = shownWithCard(new QWidget(this));
    side->setObjectName(QStringLiteral("acSideIcons"));
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _checkBox = shownWithCard(new DoneBox(_color, side));
    _checkBox->setObjectName(QStringLiteral("acCheckBox"));
    _checkBox->setChecked(_appointment.isDone);
    connect(_checkBox, &QCheckBox::toggled, this, &AppointmentCard::onDoneToggled);
    layout->addWidget(_checkBox);
    layout->addSpacing(10);
    if (_appointment.archived.value_or(false))
        _stateIcon = QStringLiteral("archive");
    else if (_appointment.isMissed())
        _stateIcon = QStringLiteral("missed");
    else if (_appointment.paid != _appointment.price)
        _stateIcon = QStringLiteral("payment");
    if (!_stateIcon.isEmpty()) {
        static const QHash<QString, QString> glyphs = {{"archive", "archive"}, {"missed", "warning"}, {"payment", "expenses"}};
        auto* icon = iconLabel(glyphs.value(_stateIcon), 18, _color, side);
        icon->setObjectName(QStringLiteral("acStateIcon"));
        layout->addWidget(icon, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return side;
}

QLayout* AppointmentCard::buildHeader(AppointmentCardSurface* card, int ordinal) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The style's room between two controls, which a row of its own widget had.
    row->setSpacing(card->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, card));
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(3);
    auto* number = shownWithCard(
        new PlainLabel(txt(QStringLiteral("appointment")) + QStringLiteral(": ") + QString::number(ordinal), card));
    number->setObjectName(QStringLiteral("acOrdinal"));
    setTextColor(number, faded(_color));
    setFontOf(number, 10, true);
    left->addWidget(number);
    auto* dateRow = new QHBoxLayout;
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(5);
    // The calendar glyph, painted by the surface in the place held for it.
    auto* glyph = new QSpacerItem(AppointmentCardSurface::kGlyph, AppointmentCardSurface::kGlyph, QSizePolicy::Fixed, QSizePolicy::Fixed);
    dateRow->addItem(glyph);
    // A box leaves no room after a spacer as it does after a widget.
    dateRow->addSpacing(dateRow->spacing());
    card->setGlyph(glyph, Icons::pixmap(QStringLiteral("calendar"), AppointmentCardSurface::kGlyph, _color, devicePixelRatioF()));
    _date = shownWithCard(new PlainLabel(card));
    _date->setObjectName(QStringLiteral("acDate"));
    setTextColor(_date, _color);
    setFontOf(_date, 13, true);
    dateRow->addWidget(_date);
    dateRow->addStretch(1);
    left->addLayout(dateRow);
    row->addLayout(left, 1);
    auto* open = shownWithCard(new QToolButton(card));
    open->setObjectName(QStringLiteral("acOpen"));
    open->setIcon(Icons::icon(QStringLiteral("forward")));
    open->setIconSize(QSize(17, 17));
    open->setAutoRaise(true);
    connect(open, &QToolButton::clicked, this, [this] { openAppointment(_appointment); });
    row->addWidget(open, 0, Qt::AlignTop);
    refreshDateLine();
    return row;
}

void AppointmentCard::refreshDateLine() {
    if (_date) _date->setText(formatDatePattern(_appointment.date, datePattern(localSettings().dateFormat)));
}

QWidget* AppointmentCard::buildSection(AppointmentCardSurface* card, AppointmentSections section) {
    auto* row = shownWithCard(new QWidget(card));
    row->setObjectName(QStringLiteral("acSection_") + appointmentSectionName(section));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The icon, painted by the surface in the place held for it: as wide as
    // the icon, at least as high, at the row's top.
    constexpr int kIcon = 13;
    auto* icon = new QSpacerItem(kIcon, kIcon, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addItem(icon);
    card->addSection(row, icon, Icons::pixmap(sectionIcon(section), kIcon, faded(_color), card->devicePixelRatioF()));
    layout->addSpacing(5);
    auto* label = shownWithCard(new FilledLabel(sectionLabel(section), row));
    label->setObjectName(QStringLiteral("acSectionLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setFill(pillTint(), 10);
    label->setContentsMargins(8, 2, 8, 2);
    setFontOf(label, 12, true, true);
    layout->addWidget(label, 0, Qt::AlignTop);
    layout->addSpacing(5);
    addContent(row, layout, section);
    return row;
}

namespace {

// A column of a section's entries, in the section's row itself.
QVBoxLayout* entryColumn(QBoxLayout* row, int spacing) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    row->addLayout(column, 1);
    return column;
}

}  // namespace

void AppointmentCard::addContent(QWidget* row, QBoxLayout* layout, AppointmentSections section) {
    switch (section) {
        case AppointmentSections::patient: {
            const Patient patient = *_appointment.patient();
            auto* title =
                shownWithCard(new ItemTitle(RecordTitle::of(patient), 15, 130, QString(), std::nullopt, std::nullopt, row));
            TapHandler::install(title, [patient] { openPatient(patient); });
            layout->addWidget(title, 1);
            return;
        }
        case AppointmentSections::doctors: {
            QVBoxLayout* column = entryColumn(layout, 3);
            for (const Doctor& doctor : _appointment.operators()) {
                auto* title =
                    shownWithCard(new ItemTitle(RecordTitle::of(doctor), 15, 115, QString(), std::nullopt, std::nullopt, row));
                TapHandler::install(title, [doctor] { openDoctor(doctor); });
                column->addWidget(title);
            }
            return;
        }
        case AppointmentSections::photos: {
            GridGallery::Parameters p;
            p.rowId = _appointment.id;
            p.names = _appointment.imgs;
            p.perRow = 4;
            p.width = 200;
            p.tileSide = 43;
            p.maxItems = 4;
            layout->addWidget(shownWithCard(new GridGallery(std::move(p), row)), 1);
            return;
        }
        case AppointmentSections::preNotes: layout->addWidget(notesLabel(_appointment.preOpNotes, row), 1); return;
        case AppointmentSections::postNotes: layout->addWidget(notesLabel(_appointment.postOpNotes, row), 1); return;
        case AppointmentSections::prescriptions:
            layout->addWidget(notesLabel(_appointment.prescriptions.join('\n'), row), 1);
            return;
        case AppointmentSections::procedures: {
            // A status chosen from the templates is a text key; one typed freely shows as typed.
            QStringList procedures;
            for (const QString& status : _appointment.procedureStatuses()) procedures << txt(status);
            layout->addWidget(notesLabel(procedures.join(QStringLiteral(", ")), row), 1);
            return;
        }
        case AppointmentSections::pay: addPayments(row, entryColumn(layout, 10)); return;
    }
}

void AppointmentCard::addPayments(QWidget* row, QVBoxLayout* column) {
    const double paid = _appointment.paid;
    const double price = _appointment.price;
    const std::optional<QColor> background = colorBasedOnPayments(paid, price);
    const QColor text = background ? QColor(Qt::white) : Theme::colors().icon;
    auto* amounts = new QHBoxLayout;
    amounts->setContentsMargins(0, 0, 0, 0);
    amounts->setSpacing(5);
    amounts->addStretch(1);
    amounts->addWidget(shownWithCard(new PaymentPill(text, txt(QStringLiteral("price")), printNumber(price), background, row)));
    amounts->addWidget(shownWithCard(new PaymentPill(text, txt(QStringLiteral("paid")), printNumber(paid), background, row)));
    column->addLayout(amounts);
    if (paid != price) {
        auto* difference = shownWithCard(
            new PaymentPill(text, txt(paid > price ? QStringLiteral("overpaid") : QStringLiteral("underpaid")),
                            printNumber(_appointment.paymentDifference()), background, row));
        column->addWidget(difference, 0, Qt::AlignRight);
    }
}

void AppointmentCard::onDoneToggled(bool done) { saveDoneTick(this, _checkBox, _appointment, done); }

}  // namespace kalvo
