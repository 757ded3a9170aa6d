/*
 * Stacks the logo image, the product name and the version in a centred column. The version text
 * lives in one string shared by the process: a logo that finds it filled shows it at once, and one
 * that finds it empty asks the version service and fills in its label when the answer comes.
 */
#include "common_widgets/app_logo.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "common_widgets/theme.h"
#include "services/app_state/version_service.h"

namespace kalvo {

namespace {

// A static inside the function is made on first use, so it does not depend on the order in which
// globals are initialised. Empty means not known yet.
QString& remembered() {
    static QString version;
    return version;
}

// Height is in logical pixels and the picture may be up to four times as wide. A drawing of 300 by
// 50 asked for at height 50 is limited to 200 wide and so becomes about 33 high.
QPixmap logoPixmap(int height, qreal dpr) {
    QSvgRenderer renderer(AppLogo::kLogoFile);
    QSizeF size = renderer.defaultSize();
    // Without a usable default size, a square of the asked height stands in.
    if (size.isEmpty()) size = QSizeF(height, height);
    const QSizeF fitted = size.scaled(QSizeF(height * 4, height), Qt::KeepAspectRatio);
    // The pixmap is made in device pixels to stay sharp: 200 by 50 at a ratio of 2 needs 400 by
    // 100.
    QPixmap pixmap((fitted * dpr).toSize());
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    renderer.render(&p);
    // Makes those 400 by 100 pixels count as 200 by 50 again in the label.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

}  // namespace

AppLogo::AppLogo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appLogo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->setAlignment(Qt::AlignCenter);

    auto* image = new QLabel(this);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(logoPixmap(50, devicePixelRatioF()));
    image->setFixedHeight(50);

    QColor muted = Theme::colors().icon.isValid() ? Theme::colors().icon : QColor(0x60, 0x5E, 0x5C);
    muted.setAlphaF(0.4f);
    const QString style = QStringLiteral("color: rgba(%1,%2,%3,%4); font-size: 12px;")
                              .arg(muted.red())
                              .arg(muted.green())
                              .arg(muted.blue())
                              .arg(muted.alphaF());
    auto* name = new QLabel(QStringLiteral("Kalvo"), this);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(style);
    _version = new QLabel(remembered(), this);
    _version->setObjectName(QStringLiteral("appLogoVersion"));
    _version->setAlignment(Qt::AlignCenter);
    _version->setStyleSheet(style);

    layout->addWidget(image);
    layout->addWidget(name);
    layout->addWidget(_version);

    // A failed request leaves the string empty, so the next logo asks again; the error itself is
    // dropped and this label stays blank.
    if (remembered().isEmpty()) {
        // Remembered for the next logo even when this one has gone.
        readApplicationVersion()
            .then([](const QString& text) {
                remembered() = text;
                // Hands the text on to the subscriber that sets the label.
                return text;
            })
            .subscribe(
                _version, [label = _version](const QString& text) { label->setText(text); }, [](std::exception_ptr) {});
    }
}

QString AppLogo::versionText() const { return _version->text(); }

void AppLogo::forgetVersionForTests() { remembered().clear(); }

}  // namespace kalvo
