#include "common_widgets/info_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "common_widgets/icons.h"
#include "common_widgets/theme.h"
#include "utils/colors.h"

namespace kalvo {

namespace {

QColor severityColor(InfoBar::Severity s) {
    switch (s) {
        case InfoBar::Severity::success: return accentGreen().normal;
        case InfoBar::Severity::warning: return QColor::fromRgba(0xFFF7630C);
        case InfoBar::Severity::error: return accentRed().normal;
        case InfoBar::Severity::info: break;
    }
    return QColor::fromRgba(Theme::kAccentColor);
}

QString severityIcon(InfoBar::Severity s) {
    switch (s) {
        case InfoBar::Severity::success: return QStringLiteral("success");
        case InfoBar::Severity::warning: return QStringLiteral("warning");
        case InfoBar::Severity::error: return QStringLiteral("error");
        case InfoBar::Severity::info: break;
    }
    return QStringLiteral("info");
}

}  // namespace

InfoBar::InfoBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("infoBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    _icon = new QLabel(this);
    _title = new QLabel(this);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    _message = new QLabel(this);
    _message->setWordWrap(true);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("infoBarClose"));
    _close->setAutoRaise(true);
    _close->setIcon(Icons::icon(QStringLiteral("dismiss")));
    _close->hide();
    connect(_close, &QToolButton::clicked, this, &InfoBar::closeRequested);
    row->addWidget(_icon, 0, Qt::AlignTop);
    row->addWidget(_title, 0, Qt::AlignTop);
    row->addWidget(_message, 1);
    row->addWidget(_close, 0, Qt::AlignTop);
    refreshIcon();
}

void InfoBar::setSeverity(Severity severity) {
    _severity = severity;
    refreshIcon();
    update();
}

void InfoBar::setTitle(const QString& title) {
    _title->setText(title);
    _title->setVisible(!title.isEmpty());
}

void InfoBar::setMessage(const QString& message) { _message->setText(message); }

void InfoBar::setClosable(bool closable) { _close->setVisible(closable); }

QString InfoBar::title() const { return _title->text(); }

QString InfoBar::message() const { return _message->text(); }

void InfoBar::refreshIcon() {
    _icon->setPixmap(Icons::pixmap(severityIcon(_severity), 16, severityColor(_severity), devicePixelRatioF()));
}

void InfoBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = severityColor(_severity);
    tint.setAlphaF(Theme::isDark() ? 0.18f : 0.1f);
    QColor border = severityColor(_severity);
    border.setAlphaF(0.35f);
    p.setPen(QPen(border, 1));
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

}  // namespace kalvo
