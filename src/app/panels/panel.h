// Panel: one open editor over one record. The route state owns the open
// panels; a panel owns the working copy of its record until it is saved.
#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "app/panels/panel_store.h"
#include "app/panels/panel_tab.h"
#include "core/observable.h"

namespace kalvo {

class Panel {
public:
    // Builds the panel over a working copy and the store of its kind; the
    // opener may append tabs before opening it with routes().openPanel.
    template <class R, class S>
        requires PanelStoreFor<S, R>
    static std::shared_ptr<Panel> create(QString icon, R record, S& store, QList<PanelTab> tabs = {},
                                         std::optional<QString> title = std::nullopt) {
        auto subject = std::make_shared<StorePanelSubject<R, S>>(std::move(record), store);
        return std::shared_ptr<Panel>(new Panel(std::move(icon), subject, std::move(tabs), std::move(title)));
    }

    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    QString icon;
    QList<PanelTab> tabs;
    // Given by the opener; cleared by a successful save.
    std::optional<QString> title;
    ObservableState<bool> busy{false};
    ObservableState<int> tabIndex{0};
    ObservableState<bool> modified{false};
    // The working record's JSON text when opened or last saved.
    QString savedJson;
    // The record id when the store holds it, else "new+" and the store name.
    QString identifier;
    // Milliseconds since the epoch.
    qint64 createdAt = 0;

    PanelSubject& subject() { return *_subject; }
    const PanelSubject& subject() const { return *_subject; }
    QString recordId() const { return _subject->recordId(); }
    QString storeSingularName() const { return _subject->storeSingularName(); }
    bool isNewRecord() const { return !_subject->storeHolds(_subject->recordId()); }

    // The typed working record; none when R is not the panel's kind.
    template <class R>
    R* model() {
        auto* typed = dynamic_cast<TypedPanelSubject<R>*>(_subject.get());
        return typed ? &typed->model() : nullptr;
    }
    // Completes with the saved record at the first successful save.
    template <class R>
    Pending<R> completion() const {
        auto* typed = dynamic_cast<const TypedPanelSubject<R>*>(_subject.get());
        if (!typed) return Pending<R>::failedWith(KalvoError(QStringLiteral("Wrong record kind for this panel")));
        return typed->completion();
    }

private:
    Panel(QString icon, std::shared_ptr<PanelSubject> subject, QList<PanelTab> tabs, std::optional<QString> title);

    std::shared_ptr<PanelSubject> _subject;
};

}  // namespace kalvo
