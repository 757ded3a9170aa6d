/*
 * Builds a dialog that says importing from a link is unavailable: a warning bar above a disabled
 * link field, with a disabled import button beside the cancel button. Everything is set up once in
 * the constructor.
 */
#include "common_widgets/dialogs/import_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/dialogs/close_button_in_dialog.h"
#include "common_widgets/dialogs/dialog_styling.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "services/localization/localization.h"

namespace kalvo {

ImportDialog::ImportDialog(QWidget* parent) : ContentDialog(parent) {
    setObjectName(QStringLiteral("importDialog"));
    setDialogStyle(dialogStyling(parent));
    // An upper limit, not a fixed size.
    setMaximumDialogSize(QSize(368, 756));

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no spacing of its own, the layout's only gap is the 10 added under the bar.
    layout->setSpacing(0);
    auto* bar = new InfoBar(content);
    bar->setObjectName(QStringLiteral("importUnavailable"));
    bar->setSeverity(InfoBar::Severity::warning);
    bar->setTitle(txt(QStringLiteral("importingPhotosFromLink")));
    bar->setMessage(kUnavailable);
    layout->addWidget(bar);
    layout->addSpacing(10);
    auto* label = new QLabel(txt(QStringLiteral("link")), content);
    layout->addWidget(label);
    _link = new QLineEdit(content);
    _link->setObjectName(QStringLiteral("importLink"));
    _link->setPlaceholderText(txt(QStringLiteral("enterLink")));
    _link->setEnabled(false);
    label->setBuddy(_link);
    layout->addWidget(_link);
    setContent(content);

    // Created without a parent: it looks for its dialog when clicked, so it has to sit inside this
    // one by then.
    addActionWidget(new CloseButtonInDialog(QStringLiteral("cancel")));
    _import = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white), QStringLiteral(" ") + txt(QStringLiteral("import")));
    _import->setObjectName(QStringLiteral("importButton"));
    applyButtonStyle(_import, greyButtonStyle());
    _import->setEnabled(false);
    addActionWidget(_import);
}

}  // namespace kalvo
