// The application logo with the product name and the version under it. The
// version is asked for once per process and remembered; a failed ask is
// tried again by the next logo.
#pragma once

#include <QWidget>

class QLabel;

namespace kalvo {

class AppLogo : public QWidget {
    Q_OBJECT
public:
    static inline const QString kLogoFile = QStringLiteral(":/assets/images/logo.svg");

    explicit AppLogo(QWidget* parent = nullptr);

    QString versionText() const;
    static void forgetVersionForTests();

private:
    QLabel* _version;
};

}  // namespace kalvo
