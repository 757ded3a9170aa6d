/*
 * Lets the user freeze one camera frame and hand it back as a QImage. Whether a still is set in
 * the viewfinder decides the state: none means live view with the take button, one means the
 * retake and add buttons. take() and retake() change that still, and refresh() derives the buttons
 * from it again, also on new frames, camera activity and errors. Closing stops the camera and
 * settles the promise with the still when the answer is Accepted, otherwise with a null image.
 */
#include "common_widgets/inputs/camera_shot_dialog.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/camera_viewfinder.h"
#include "common_widgets/theme.h"
#include "services/localization/localization.h"
#include "utils/logger.h"

namespace kalvo {

namespace {

const QSize kMostSize(900, 760);

// The button has no text, so the tip doubles as the accessible name; without it a screen reader
// would have nothing to announce.
QPushButton* iconButton(const QString& icon, const QString& tip, const QString& name) {
    auto* button = new QPushButton(Icons::icon(icon, Qt::white), QString());
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setMinimumHeight(32);
    return button;
}

}  // namespace

CameraShotDialog::CameraShotDialog(std::unique_ptr<QCamera> camera, QWidget* parent)
    : ContentDialog(parent), _camera(std::move(camera)) {
    setObjectName(QStringLiteral("cameraShotDialog"));
    setTitle(txt(QStringLiteral("camera")), QStringLiteral("camera"), Theme::colors().icon);
    setMaximumDialogSize(kMostSize);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    _error = new InfoBar(body);
    _error->setObjectName(QStringLiteral("cameraError"));
    _error->setSeverity(InfoBar::Severity::error);
    _error->setClosable(false);
    _error->setTitle(txt(QStringLiteral("error")));
    _error->hide();
    column->addWidget(_error);
    _viewfinder = new CameraViewfinder(body);
    column->addWidget(_viewfinder, 1);
    setContent(body);

    addAction(txt(QStringLiteral("cancel")), QDialog::Rejected, &greyButtonStyle());
    // Retake and take go in through addActionWidget() with their own clicked handlers, not with a
    // dialog answer as cancel and add do, so clicking them keeps the dialog open.
    _retake = iconButton(QStringLiteral("refresh"), txt(QStringLiteral("refresh")), QStringLiteral("cameraRetake"));
    applyButtonStyle(_retake, greyButtonStyle());
    connect(_retake, &QPushButton::clicked, this, &CameraShotDialog::retake);
    addActionWidget(_retake);
    _take = iconButton(QStringLiteral("camera"), txt(QStringLiteral("camera")), QStringLiteral("cameraTake"));
    applyButtonStyle(_take, accentButtonStyle());
    connect(_take, &QPushButton::clicked, this, &CameraShotDialog::take);
    addActionWidget(_take);
    _use = addAction(txt(QStringLiteral("add")), QDialog::Accepted);
    _use->setObjectName(QStringLiteral("cameraUse"));
    applyButtonStyle(_use, accentButtonStyle());

    // Connected before the camera starts, so the first frame already enables the take button.
    connect(_viewfinder, &CameraViewfinder::frameArrived, this, &CameraShotDialog::refresh);
    if (_camera) {
        // The session is declared after the camera and therefore destroyed before it; keep that
        // order, since the session holds a plain pointer to the camera.
        _session = std::make_unique<QMediaCaptureSession>();
        _session->setCamera(_camera.get());
        _session->setVideoSink(_viewfinder->sink());
        connect(_camera.get(), &QCamera::activeChanged, this, &CameraShotDialog::refresh);
        connect(_camera.get(), &QCamera::errorOccurred, this, &CameraShotDialog::showCameraError);
        _camera->start();
        // A camera that cannot start may say so at once.
        if (_camera->error() != QCamera::NoError) showCameraError();
    }
    // An Accepted close without a still also gives a null image, so whoever awaits result() has to
    // check for null.
    connect(this, &QDialog::finished, this, [this](int answer) {
        if (_camera) _camera->stop();
        _promise.resolve(answer == QDialog::Accepted ? _viewfinder->still() : QImage());
    });
    // Sets the starting state: take is shown but disabled until canTake() holds, retake and add
    // are hidden.
    refresh();
}

CameraShotDialog::~CameraShotDialog() {
    // Resolved here when the dialog goes without being closed.
    _promise.resolve(QImage());
}

// Needs live view, a frame and, where there is a camera, a running one. After a camera stops, its
// last frame is still held by the viewfinder but no longer counts; without a camera, a frame
// reaching the sink is enough.
bool CameraShotDialog::canTake() const {
    // A camera that is not running may still hand over a stand-in picture.
    return _viewfinder->still().isNull() && _viewfinder->hasFrame() && (!_camera || _camera->isActive());
}

void CameraShotDialog::take() {
    // take() is public and can be called without the button, so its enabled state is not enough of
    // a guard.
    if (!canTake()) return;
    const QImage picture = _viewfinder->frameImage();
    // A valid frame may still fail to convert to an image; the dialog then simply stays in live
    // view.
    if (picture.isNull()) return;
    _viewfinder->setStill(picture);
    refresh();
}

void CameraShotDialog::retake() {
    // Frames kept arriving behind the still, so the view returns to the newest one and take can be
    // enabled again at once.
    _viewfinder->setStill(QImage());
    refresh();
}

void CameraShotDialog::refresh() {
    const bool taken = !_viewfinder->still().isNull();
    _take->setVisible(!taken);
    _take->setEnabled(canTake());
    _retake->setVisible(taken);
    _use->setVisible(taken);
    _use->setEnabled(taken);
}

void CameraShotDialog::showCameraError() {
    // Reads the text from the camera instead of from the signal's arguments, because the
    // constructor also calls this directly after start().
    const QString message = _camera ? _camera->errorString() : QString();
    logger(QStringLiteral("Camera error: ") + message);
    _error->setMessage(message);
    _error->show();
    refresh();
}

}  // namespace kalvo
