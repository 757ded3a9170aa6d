// AppointmentDentalChart: the third tab of the appointment panel. On the
// tooth chart the user picks the teeth treated at the appointment; each
// becomes a tooth entry of the working copy (procedure, follow-up, notes,
// photos). The chart shows the entries in their procedures' colours and
// the active tooth in orange; a chip per entry makes its tooth active; the
// details pane edits the active tooth. The chart and the pane stand side
// by side from 900 pixels of width, else the pane is under the chart.
// The chart is one control for as long as the tab is shown: its own
// selection (blue) and the active tooth are two different things.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/appointments/appointment.h"
#include "features/appointments/tooth_media_views.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kalvo {

class FlowLayout;
class InfoBar;
class TeethSelector;

class AppointmentDentalChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideWidth = 900;
    static constexpr int kPaneWidth = 400;
    static constexpr int kMaxChartSide = 600;
    static constexpr int kPrimaryUntilAge = 14;

    // `appointment` is the panel's working copy and outlives the tab;
    // `notify` raises the application's notification. Why a media button
    // did nothing is also shown under the buttons.
    AppointmentDentalChart(Appointment& appointment, std::function<void(const QString&)> notify,
                           QWidget* parent = nullptr);

    // What the chart reports after a tap: the selected teeth (none or one).
    void chartChanged(const QStringList& selected);
    // A chip pressed: the tooth gets an entry and becomes active.
    void selectTooth(const QString& toothId);
    void closeTooth();
    void removeActiveTooth();
    void chooseTemplate(const QString& key);
    void setShowPermanent(bool shown);
    void setShowPrimary(bool shown);

    // The media actions on the active tooth; each result goes to the tooth
    // that was active when it was asked for.
    void addMediaFromDevice();
    void addMediaFromCamera();
    void linkExistingMedia();
    void removeMedia(const QString& name);

    std::optional<QString> activeToothId() const { return _active; }
    bool isSideBySide() const { return _sideBySide; }
    bool showsPermanent() const { return _showPermanent; }
    bool showsPrimary() const { return _showPrimary; }
    TeethSelector* chart() const { return _chart; }
    QList<QPushButton*> chips() const { return _chips; }
    QWidget* pane() const { return _pane; }
    QLabel* paneTitle() const { return _paneTitle; }
    QList<QPushButton*> templateButtons() const { return _templates; }
    QCheckBox* followUpBox() const { return _followUp; }
    QPlainTextEdit* notesBox() const { return _notes; }
    QToolButton* closeButton() const { return _close; }
    QToolButton* removeButton() const { return _remove; }
    QCheckBox* permanentBox() const { return _permanentBox; }
    QCheckBox* primaryBox() const { return _primaryBox; }
    QList<ToothMediaThumbnail*> thumbnails() const { return _thumbnails; }
    QPushButton* deviceButton() const { return _device; }
    QPushButton* cameraButton() const { return _camera; }
    QPushButton* linkButton() const { return _link; }
    ToothMediaLinkDialog* linkDialog() const { return _linkDialog; }
    // Under the media buttons; hidden until a button has something to say.
    InfoBar* mediaNotice() const { return _mediaNotice; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppointmentToothEntry* activeEntry();
    AppointmentToothEntry& ensureEntry(const QString& toothId);
    const AppointmentToothEntry* entryWithRoom();
    void showMediaNotice(const QString& text);
    void attachWhenStored(const Pending<QStringList>& picked, int most, const QString& toothId);
    void loadNotes();
    void redraw();
    void refreshChart();
    void rebuildChips();
    void rebuildPane();
    QWidget* buildMediaSection(const AppointmentToothEntry& entry);
    void arrange();

    Appointment& _appointment;
    std::function<void(const QString&)> _notify;
    std::optional<QString> _active;
    bool _showPermanent = true;
    bool _showPrimary = false;
    bool _sideBySide = false;

    QBoxLayout* _split = nullptr;
    QWidget* _chartArea = nullptr;
    TeethSelector* _chart = nullptr;
    QCheckBox* _permanentBox = nullptr;
    QCheckBox* _primaryBox = nullptr;
    QWidget* _paneSlot = nullptr;
    QWidget* _pane = nullptr;
    QLabel* _paneTitle = nullptr;
    QToolButton* _close = nullptr;
    QToolButton* _remove = nullptr;
    QList<QPushButton*> _templates;
    QCheckBox* _followUp = nullptr;
    // Kept across redraws so typing keeps its place.
    QPlainTextEdit* _notes = nullptr;
    QList<ToothMediaThumbnail*> _thumbnails;
    QPushButton* _device = nullptr;
    QPushButton* _camera = nullptr;
    QPushButton* _link = nullptr;
    QPointer<ToothMediaLinkDialog> _linkDialog;
    InfoBar* _mediaNotice = nullptr;
    QWidget* _chipsBox = nullptr;
    QList<QPushButton*> _chips;
};

}  // namespace kalvo
