// The tooth chart control: the 52 teeth of the tooth document drawn at their
// document positions on one canvas scaled to fit, coloured by the caller's
// rules, named in a tooltip and picked one at a time by clicking.
#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "teeth_selector/teeth_selector_parameters.h"
#include "teeth_selector/tooth_set.h"

namespace kalvo {

class ToothTooltip;
class ToothView;

class TeethSelector : public QWidget {
    Q_OBJECT
public:
    // Loads its own teeth from the shipped document; nothing starts selected.
    explicit TeethSelector(const TeethSelectorParameters& parameters, QWidget* parent = nullptr);
    // The same over teeth loaded elsewhere.
    TeethSelector(ToothSet teeth, const TeethSelectorParameters& parameters, QWidget* parent = nullptr);
    ~TeethSelector() override;

    // Builds the chart again with new parameters; the selection stays and
    // changed colours fade in.
    void setParameters(const TeethSelectorParameters& parameters);
    const TeethSelectorParameters& parameters() const { return _parameters; }

    const ToothSet& teeth() const { return _teeth; }
    // The drawn tooth of an id (hidden or shown).
    ToothView* toothView(const QString& id) const { return _views.value(id); }
    bool isToothShown(const QString& id) const;

    // Where a document point lies in this widget, and back.
    QPointF toWidget(const QPointF& documentPoint) const;
    QPointF toDocument(const QPointF& widgetPoint) const;

    // The shown tooth that a click at a widget point hits: the topmost (the
    // latest in document order) whose silhouette holds the point, or "".
    QString toothAt(const QPointF& widgetPoint) const;

    // What a click on a tooth does: selects it alone, or unselects it when
    // it was the selected one, then tells the caller.
    void tap(const QString& id);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createViews();
    void build(bool fade);
    void placeViews();
    double scale() const;
    QPointF canvasOrigin() const;
    void showTooltip(const QString& id);
    void hideTooltip();

    ToothSet _teeth;
    TeethSelectorParameters _parameters;
    QHash<QString, ToothView*> _views;
    QHash<QString, QString> _tooltips;
    QString _pressedTooth;
    QString _tooltipTooth;
    QPointer<ToothTooltip> _tooltip;
};

}  // namespace kalvo
