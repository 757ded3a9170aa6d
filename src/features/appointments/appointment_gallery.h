// The appointment panel's gallery tab and its footer. The tab shows the
// working copy's photos as a grid (3 to a row, each with a delete button
// while the panel is not busy) or, without photos, that the gallery is
// empty. The footer links (not available: its dialog says so), takes a
// camera photo where there is a camera, and uploads files. Every photo
// change is saved at once (GalleryPhotoChanges).
#pragma once

#include <QPointer>
#include <QWidget>

#include "common_widgets/content_dialog.h"
#include "core/stream.h"
#include "features/appointments/appointment_panel_state.h"

class QPushButton;
class QVBoxLayout;

namespace kalvo {

class GridGallery;
class InfoBar;

class AppointmentGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPerRow = 3;
    static constexpr int kWidth = 350;

    explicit AppointmentGallery(AppointmentPanelState panel, QWidget* parent = nullptr);

    // Shows the copy's photos again.
    void redraw();
    // The grid's delete action: the photo goes once the save is accepted;
    // a refused save is shown in the error dialog.
    void deletePhoto(const QString& name);

    GridGallery* grid() const { return _grid; }
    InfoBar* emptyBar() const { return _empty; }

private:
    AppointmentPanelState _panel;
    QVBoxLayout* _column;
    GridGallery* _grid = nullptr;
    InfoBar* _empty = nullptr;
    Subscription _busyChanges;
};

class AppointmentGalleryFooter : public QWidget {
    Q_OBJECT
public:
    explicit AppointmentGalleryFooter(AppointmentPanelState panel, QWidget* parent = nullptr);

    void openImportDialog();
    void takeCameraPhoto();
    void upload();

    QPushButton* linkButton() const { return _link; }
    // None where there is no camera.
    QPushButton* cameraButton() const { return _camera; }
    QPushButton* uploadButton() const { return _upload; }
    ContentDialog* importDialog() const { return _importDialog; }

private:
    AppointmentPanelState _panel;
    QPushButton* _link;
    QPushButton* _camera = nullptr;
    QPushButton* _upload;
    QPointer<ContentDialog> _importDialog;
};

}  // namespace kalvo
