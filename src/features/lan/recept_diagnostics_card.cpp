/*
 * Shows the state of the LAN client on one card and lets the user act on it. The constructor
 * builds the widgets once; after that refresh() redraws their contents from the client, and
 * refreshRefusedEdits() is its part for the refused edits. Only the log lines are kept here, in
 * _lines, replaced by each list the log stream delivers; everything else is asked of the client at
 * every redraw. The retry and sync buttons only call the client, so their effect appears with the
 * next log line or settings change.
 */
#include "features/lan/recept_diagnostics_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/leading_label.h"
#include "core/settings/local_settings.h"
#include "services/lan/lan_client_service.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

// The key becomes the object name, by which style sheets and findChild() can tell the buttons
// apart; the text must already be translated by the caller.
QPushButton* action(const QString& icon, const QString& text, const QString& key, QWidget* parent) {
    auto* button = new QPushButton(Icons::icon(icon), text, parent);
    button->setObjectName(key);
    return button;
}

}  // namespace

// Uses the application's own client and settings. The card keeps references to both, so they must
// outlive it.
ReceptDiagnosticsCard::ReceptDiagnosticsCard(QWidget* parent)
    : ReceptDiagnosticsCard(lanClientService(), localSettings(), parent) {}

// _lines starts as the log stands now, so the refresh() at the end shows earlier lines without
// waiting for the stream to deliver a new list.
ReceptDiagnosticsCard::ReceptDiagnosticsCard(LanClientService& client, LocalSettings& settings, QWidget* parent)
    : QWidget(parent), _client(client), _settings(settings), _lines(client.diagnosticLog()) {
    setObjectName(QStringLiteral("receptDiagnosticsCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 10);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("receptDiagnosticsFrame"));
    // The selector names this one frame. QLabel derives from QFrame, so a plain "QFrame" rule
    // would draw the border around every label in the card as well.
    card->setStyleSheet(QStringLiteral("QFrame#receptDiagnosticsFrame { border: 1px solid rgba(128,128,128,0.3); "
                                       "border-radius: 6px; }"));
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel(card);
    icon->setPixmap(Icons::pixmap(QStringLiteral("info"), 20));
    header->addWidget(icon);
    auto* title = new QLabel(txt("Receptionist diagnostics"), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // Beside the icon also when the English title sits in a right-to-left window.
    keepAtLeadingEdge(title);
    // The stretch gives the title all spare width, which pushes the three buttons to the trailing
    // end.
    header->addWidget(title, 1);
    _retry = action(QStringLiteral("search"), txt("Retry discovery"), QStringLiteral("retryDiscoveryButton"), card);
    connect(_retry, &QPushButton::clicked, this, [this] { _client.retryDiscovery(); });
    header->addWidget(_retry);
    _sync = action(QStringLiteral("refresh"), txt("Sync now"), QStringLiteral("syncNowButton"), card);
    connect(_sync, &QPushButton::clicked, this, [this] { _client.syncNow(); });
    header->addWidget(_sync);
    _clear = action(QStringLiteral("delete"), txt("Clear log"), QStringLiteral("clearLogButton"), card);
    // _lines is emptied here too, so the list is bare at once and does not depend on what the
    // client sends over the stream after clearing.
    connect(_clear, &QPushButton::clicked, this, [this] {
        _client.clearDiagnostics();
        _lines.clear();
        refresh();
    });
    header->addWidget(_clear);
    column->addLayout(header);

    _status = new InfoBar(card);
    _status->setObjectName(QStringLiteral("connectionStatusBar"));
    _status->setTitle(txt("Connection status"));
    _status->setClosable(false);
    column->addWidget(_status);

    _lastSync = new QLabel(card);
    _lastSync->setObjectName(QStringLiteral("lastSyncLine"));
    column->addWidget(_lastSync);

    _refused = new QWidget(card);
    _refused->setObjectName(QStringLiteral("refusedEdits"));
    // Constructing the layout with _refused as parent installs it there. refreshRefusedEdits()
    // casts it back to QVBoxLayout without a check, so it must stay of that type.
    new QVBoxLayout(_refused);
    _refused->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_refused);

    _log = new QListWidget(card);
    _log->setObjectName(QStringLiteral("diagnosticsLog"));
    _log->setFixedHeight(160);
    // The lines are English sentences led by their time, in every language.
    _log->setLayoutDirection(Qt::LeftToRight);
    _log->setSelectionMode(QAbstractItemView::NoSelection);
    _log->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid rgba(128,128,128,0.3); border-radius: 6px; }"));
    column->addWidget(_log);

    // The stream delivers the whole list, not just the new line, so _lines is replaced and not
    // appended to.
    _logSub = _client.diagnosticLogStream().listen([this](const QStringList& lines) {
        _lines = lines;
        refresh();
    });
    _settingsChanges = _settings.stream().listen([this](LocalSettings* const&) { refresh(); });
    // The first fill; it has to come after every widget above exists, since refresh() uses them
    // unchecked.
    refresh();
}

// The states are tested in order and the first that holds decides the bar: connected, searching,
// idle, and failed when none of them does. Retrying is possible in every state but idle, syncing
// only while connected.
void ReceptDiagnosticsCard::refresh() {
    _retry->setEnabled(!_client.isIdle());
    _sync->setEnabled(_client.isConnected());
    if (_client.isConnected()) {
        const QString host = _client.currentHost();
        _status->setSeverity(InfoBar::Severity::success);
        _status->setMessage(txt("Connected to ") + (host.isEmpty() ? QStringLiteral("doctor PC") : host));
    } else if (_client.isSearching()) {
        _status->setSeverity(InfoBar::Severity::info);
        _status->setMessage(txt("Searching for doctor PC..."));
    } else if (_client.isIdle()) {
        _status->setSeverity(InfoBar::Severity::warning);
        _status->setMessage(txt("Idle – receptionist mode disabled."));
    } else {
        _status->setSeverity(InfoBar::Severity::error);
        _status->setMessage(txt("Failed to connect – check LAN cables and restart both PCs."));
    }
    // Empty until a first synchronisation has finished. The time is turned into this computer's
    // zone: 08:05:09.042 UTC reads 10:05:09.042 on a PC two hours ahead.
    const auto last = _client.lastSyncAt();
    _lastSync->setText(last ? txt("Last sync finished at ") +
                                  last->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                            : txt("No sync has completed yet."));
    refreshRefusedEdits();
    _log->clear();
    // New lines stand at the end of _lines, so it is walked backwards: a, b, c is listed as c, b,
    // a.
    for (auto line = _lines.crbegin(); line != _lines.crend(); ++line) _log->addItem(*line);
}

void ReceptDiagnosticsCard::refreshRefusedEdits() {
    auto* rows = static_cast<QVBoxLayout*>(_refused->layout());
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto refused = _client.refusedEdits();
    // Hidden as a whole when nothing was refused, so the card's column leaves no gap for it.
    _refused->setVisible(!refused.empty());
    if (refused.empty()) return;
    auto* title = new QLabel(txt("Edits the doctor PC did not accept"), _refused);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    rows->addWidget(title);
    // The row number is what dismissRefusedEdit() gets, so the rows must keep the order of
    // refusedEdits(), with none skipped or sorted.
    for (int i = 0; i < int(refused.size()); ++i) {
        const auto& edit = refused[size_t(i)];
        auto* row = new QWidget(_refused);
        row->setObjectName(QStringLiteral("refusedEdit"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(edit.record + QStringLiteral(" – ") +
                                    edit.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                    QStringLiteral(" – ") + edit.reason,
                                row);
        text->setObjectName(QStringLiteral("refusedEditText"));
        text->setWordWrap(true);
        // Left to itself, QLabel guesses the format from the content, and a record or reason
        // containing tags would be drawn as markup instead of as written.
        text->setTextFormat(Qt::PlainText);
        line->addWidget(text, 1);
        auto* dismiss = new QPushButton(txt("Dismiss"), row);
        dismiss->setObjectName(QStringLiteral("dismissRefusedEdit"));
        // The card is redrawn by the diagnostics line the dismissal writes.
        connect(dismiss, &QPushButton::clicked, this, [this, i] { _client.dismissRefusedEdit(i); });
        line->addWidget(dismiss);
        rows->addWidget(row);
    }
}

}  // namespace kalvo
