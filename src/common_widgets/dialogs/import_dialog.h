// The dialog behind the gallery's link button. Importing photos from a web
// link is not available here: the dialog says so, and its link field and
// import button stay disabled; only cancel acts.
#pragma once

#include "common_widgets/content_dialog.h"

class QLineEdit;

namespace kalvo {

class ImportDialog : public ContentDialog {
    Q_OBJECT
public:
    static inline const QString kUnavailable =
        QStringLiteral("Photo import from URLs is not available in offline mode.");

    explicit ImportDialog(QWidget* parent);

    QLineEdit* linkField() const { return _link; }
    QPushButton* importButton() const { return _import; }

private:
    QLineEdit* _link;
    QPushButton* _import;
};

}  // namespace kalvo
