// The app bar's back button: shown only while the route history is not
// empty, it returns to the previous screen. In a right-to-left language its
// arrow points forward.
#pragma once

#include <QToolButton>

#include "core/stream.h"

namespace kalvo {

class BackButton : public QToolButton {
    Q_OBJECT
public:
    explicit BackButton(QWidget* parent = nullptr);

    // Reads the history and the writing direction again.
    void refresh();
    // "back", or "forward" in a right-to-left language.
    const QString& arrowIcon() const { return _arrow; }

private:
    QString _arrow;
    Subscription _routeChanges;
    Subscription _languageChanges;
};

}  // namespace kalvo
