// The appointment gallery's photo changes. Each is saved at once: the
// working copy goes to the appointments store and, once written, counts as
// saved in its panel. The panel is busy while a change runs, and its
// selected-tab index is notified afterwards so the gallery redraws.
#pragma once

#include <QStringList>

#include "core/pending.h"
#include "features/appointments/appointment_panel_state.h"

namespace kalvo {

class GalleryPhotoChanges {
public:
    // The most photos an appointment takes.
    static constexpr int kMaxAppointmentImages = 50;

    // How many images an upload may still ask for (0 at the limit).
    static int uploadLimit(const Appointment& appointment);

    // Stores the picked files one after the other, saving after each new
    // one; the first failure (a refused or unwritten save) ends it, is
    // logged and fails the result with the store's sentence. The photo of
    // a refused save is dropped from the copy and its file removed; photos
    // added before it stay added. Nothing picked: nothing.
    static Pending<void> upload(const AppointmentPanelState& panel, const QStringList& files);
    // Stores the camera's photo (the first path) and saves; a refused save
    // as for an upload.
    static Pending<void> addCameraPhoto(const AppointmentPanelState& panel, const QStringList& photo);
    // Saves the copy without the photo and only then deletes the file and
    // its thumbnail. A refused save fails the result with its sentence and
    // removes nothing.
    static Pending<void> remove(const AppointmentPanelState& panel, const QString& name);

private:
    // Adds the stored file's name to the copy and saves; a refused save
    // takes the name out again and removes the file.
    static Pending<void> addStoredPhoto(const AppointmentPanelState& panel, const QString& name);
    static Pending<void> save(const AppointmentPanelState& panel, const Appointment& copy);
    static Pending<void> uploadFrom(const AppointmentPanelState& panel, const QStringList& files, int index);
};

}  // namespace kalvo
