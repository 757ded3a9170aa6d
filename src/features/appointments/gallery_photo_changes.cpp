#include "features/appointments/gallery_photo_changes.h"

#include <algorithm>

#include "core/record_access.h"
#include "features/appointments/appointments.h"
#include "services/photos/photo_files.h"
#include "utils/logger.h"

namespace kalvo {

namespace {

// Logs a failure of a photo change and lets it pass on.
auto logged(const QString& what) {
    return [what](std::exception_ptr error) {
        logger(what + errorText(error));
        std::rethrow_exception(error);
    };
}

}  // namespace

int GalleryPhotoChanges::uploadLimit(const Appointment& appointment) {
    return std::max(0, kMaxAppointmentImages - int(appointment.imgs.size()));
}

Pending<void> GalleryPhotoChanges::save(const AppointmentPanelState& panel, const Appointment& copy) {
    // The store gets its own copy; the form counted as saved is the one it got.
    return appointments().set(copy).then(
        [panel, saved = record::jsonText(copy)] { *panel.savedJson = saved; });
}

Pending<void> GalleryPhotoChanges::addStoredPhoto(const AppointmentPanelState& panel, const QString& name) {
    panel.appointment->imgs.append(name);
    const QString id = panel.appointment->id;
    return save(panel, *panel.appointment).catchError([panel, name, id](std::exception_ptr error) -> Pending<void> {
        // A record the store keeps with the photo (its row failed to be
        // written) keeps the file.
        const Appointment* stored = appointments().find(id);
        if (stored && stored->imgs.contains(name)) return Pending<void>::failed(error);
        // Refused: the photo is not the appointment's, and its copy must
        // not stay in the folder unlisted.
        panel.appointment->imgs.removeAll(name);
        return appointments().deleteImg(id, name).then([error](const bool&) -> Pending<void> {
            return Pending<void>::failed(error);
        });
    });
}

Pending<void> GalleryPhotoChanges::upload(const AppointmentPanelState& panel, const QStringList& files) {
    if (files.isEmpty()) return Pending<void>::resolved();
    panel.busy->set(true);
    return uploadFrom(panel, files, 0)
        .catchError(logged(QStringLiteral("Error during file upload: ")))
        .finally([panel] {
            panel.busy->set(false);
            panel.notify();
        });
}

Pending<void> GalleryPhotoChanges::uploadFrom(const AppointmentPanelState& panel, const QStringList& files,
                                              int index) {
    if (index >= files.size()) return Pending<void>::resolved();
    return handleNewImage(panel.appointment->id, files[index]).then([panel, files, index](const QString& name) {
        // A file that could not be stored has been logged and is skipped.
        if (name.isEmpty() || panel.appointment->imgs.contains(name)) return uploadFrom(panel, files, index + 1);
        return addStoredPhoto(panel, name).then([panel, files, index] {
            // The grid grows photo by photo.
            panel.notify();
            return uploadFrom(panel, files, index + 1);
        });
    });
}

Pending<void> GalleryPhotoChanges::addCameraPhoto(const AppointmentPanelState& panel, const QStringList& photo) {
    if (photo.isEmpty()) return Pending<void>::resolved();
    panel.busy->set(true);
    return handleNewImage(panel.appointment->id, photo.first())
        .then([panel](const QString& name) {
            if (name.isEmpty() || panel.appointment->imgs.contains(name)) return Pending<void>::resolved();
            return addStoredPhoto(panel, name);
        })
        .catchError(logged(QStringLiteral("Error during uploading camera capture: ")))
        .finally([panel] {
            panel.notify();
            panel.busy->set(false);
        });
}

Pending<void> GalleryPhotoChanges::remove(const AppointmentPanelState& panel, const QString& name) {
    panel.busy->set(true);
    Appointment without = *panel.appointment;
    without.imgs.removeAll(name);
    const QString id = without.id;
    // The file goes only once the record that drops it is written: a
    // refused save must not leave the stored record naming a deleted file.
    return appointments()
        .set(without)
        .then([panel, name, id, saved = record::jsonText(without)] {
            panel.appointment->imgs.removeAll(name);
            *panel.savedJson = saved;
            return appointments().deleteImg(id, name).discardValue();
        })
        .catchError(logged(QStringLiteral("Error during deleting image: ")))
        .finally([panel] {
            panel.busy->set(false);
            panel.notify();
        });
}

}  // namespace kalvo
