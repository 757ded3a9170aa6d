/*
 * Draws the photos of the panel's working copy and starts the changes to them. The tab holds one
 * child at a time, the grid or the empty bar, and builds it anew on each redraw. Neither widget
 * edits the photo list itself: delete, camera and upload hand the panel state to
 * GalleryPhotoChanges, and a failure comes back as an error dialog if the window still exists. Tab
 * and footer never call each other; what they share is the panel state.
 */
#include "features/appointments/appointment_gallery.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/dialogs/import_dialog.h"
#include "common_widgets/dialogs/save_error_dialog.h"
#include "common_widgets/grid_gallery.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/image_picker.h"
#include "features/appointments/gallery_photo_changes.h"
#include "services/localization/localization.h"

namespace kalvo {

AppointmentGallery::AppointmentGallery(AppointmentPanelState panel, QWidget* parent)
    : QWidget(parent), _panel(std::move(panel)) {
    setObjectName(QStringLiteral("appointmentGallery"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _busyChanges = _panel.busy->stream().listen([this](const bool&) {
        // Only the grid shows the busy state (its delete buttons).
        if (!_panel.appointment->imgs.isEmpty()) redraw();
    });
    // The first drawing needs _column, so it comes after the layout is made.
    redraw();
}

// Replaces the shown child by one built from the copy as it is now. deleteLater keeps the old
// widget until control is back in the event loop, so a redraw reached from the grid's own onDelete
// does not destroy the grid in the middle of its call.
void AppointmentGallery::redraw() {
    if (_grid) _grid->deleteLater();
    if (_empty) _empty->deleteLater();
    // Both are cleared before one is set, so at most one of grid() and emptyBar() is non-null, and
    // a later redraw does not touch a widget already deleted.
    _grid = nullptr;
    _empty = nullptr;
    const Appointment& copy = *_panel.appointment;
    if (copy.imgs.isEmpty()) {
        _empty = new InfoBar(this);
        _empty->setObjectName(QStringLiteral("emptyGalleryBar"));
        _empty->setSeverity(InfoBar::Severity::info);
        _empty->setClosable(false);
        _empty->setTitle(txt(QStringLiteral("emptyGallery")));
        _empty->setMessage(txt(QStringLiteral("noPhotos")));
        // Across the tab, so that its message wraps at the tab's width.
        _column->addWidget(_empty, 0, Qt::AlignTop);
        return;
    }
    GridGallery::Parameters p;
    p.rowId = copy.id;
    p.names = copy.imgs;
    p.onDelete = [this](const QString& name) { deletePhoto(name); };
    p.perRow = kPerRow;
    p.width = kWidth;
    // The flag is read once, as the grid is built; the busy listener redraws so that a later
    // change reaches the delete buttons.
    p.readOnly = (*_panel.busy)();
    _grid = new GridGallery(std::move(p), this);
    _grid->setObjectName(QStringLiteral("appointmentGalleryGrid"));
    _column->addWidget(_grid, 0, Qt::AlignHCenter | Qt::AlignTop);
}

void AppointmentGallery::deletePhoto(const QString& name) {
    // The error dialog stands over the window: this tab is built again
    // when the change is done.
    QPointer<QWidget> window = this->window();
    GalleryPhotoChanges::remove(_panel, name).catchError([window](std::exception_ptr error) {
        if (window) showSaveErrorDialog(window, error);
    });
}

AppointmentGalleryFooter::AppointmentGalleryFooter(AppointmentPanelState panel, QWidget* parent)
    : QWidget(parent), _panel(std::move(panel)) {
    setObjectName(QStringLiteral("appointmentGalleryFooter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    // Each button brings a stretch before it and the constructor adds one after the last, so three
    // buttons stand between four equal gaps, or two between three without a camera. The key gives
    // both the text and the object name: "link" becomes "linkGalleryButton".
    auto button = [this, row](const QString& icon, const QString& key) {
        auto* b = new QPushButton(Icons::icon(icon, Qt::white), QStringLiteral(" ") + txt(key), this);
        b->setObjectName(key + QStringLiteral("GalleryButton"));
        applyButtonStyle(b, filledButtonStyle());
        row->addStretch(1);
        row->addWidget(b);
        return b;
    };
    _link = button(QStringLiteral("link"), QStringLiteral("link"));
    connect(_link, &QPushButton::clicked, this, &AppointmentGalleryFooter::openImportDialog);
    if (imagePicker().hasCamera()) {
        _camera = button(QStringLiteral("camera"), QStringLiteral("camera"));
        connect(_camera, &QPushButton::clicked, this, &AppointmentGalleryFooter::takeCameraPhoto);
    }
    _upload = button(QStringLiteral("upload"), QStringLiteral("upload"));
    connect(_upload, &QPushButton::clicked, this, &AppointmentGalleryFooter::upload);
    row->addStretch(1);
}

void AppointmentGalleryFooter::openImportDialog() {
    auto* dialog = new ImportDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself when closed, and the QPointer then turns null, so importDialog()
    // never returns a dead dialog. open() does not wait for the closing.
    _importDialog = dialog;
    dialog->open();
}

void AppointmentGalleryFooter::takeCameraPhoto() {
    // Not tied to this footer: the change goes on when the tab is rebuilt.
    // A refused save is shown over the window, as a refused delete is.
    AppointmentPanelState panel = _panel;
    QPointer<QWidget> window = this->window();
    imagePicker()
        .takeCameraPhoto(this)
        .then([panel](const QStringList& photo) { return GalleryPhotoChanges::addCameraPhoto(panel, photo); })
        .catchError([window](std::exception_ptr error) {
            if (window) showSaveErrorDialog(window, error);
        });
}

void AppointmentGalleryFooter::upload() {
    // The limit is taken from the working copy before the picker opens; with no room left, nothing
    // opens.
    const int limit = GalleryPhotoChanges::uploadLimit(*_panel.appointment);
    if (limit <= 0) return;
    // Captured by value instead of `this`: the copy's `owner` keeps the raw pointers beside it
    // valid until the callback has run.
    AppointmentPanelState panel = _panel;
    QPointer<QWidget> window = this->window();
    imagePicker()
        .pickImages(this, limit)
        .then([panel](const QStringList& files) { return GalleryPhotoChanges::upload(panel, files); })
        .catchError([window](std::exception_ptr error) {
            if (window) showSaveErrorDialog(window, error);
        });
}

}  // namespace kalvo
