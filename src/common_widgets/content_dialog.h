// A modal content dialog: a title, a content area and a bar of action
// buttons on a rounded surface, centred over its window and kept inside it
// and the screen; a content too large for them scrolls. Opened with open(),
// never exec(); each action closes it with its answer.
#pragma once

#include <QDialog>
#include <QPointer>

#include "common_widgets/button_styles.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kalvo {

// The look of a content dialog.
struct ContentDialogStyle {
    QColor bodyColor;
    QColor actionBarColor;
    qreal radius = 4;
    QColor shadowColor;
    qreal shadowBlur = 10;
    qreal shadowOffsetY = 1;
    qreal shadowSpread = 1;
    qreal titleSize = 18;
    int titleWeight = 500;

    // The style of the current theme.
    static ContentDialogStyle fromTheme();
};

class ContentDialog : public QDialog {
    Q_OBJECT
public:
    explicit ContentDialog(QWidget* parent);

    void setTitle(const QString& text, const QString& iconName = QString(), const QColor& iconColor = QColor());
    // Takes ownership; replaces an earlier content.
    void setContent(QWidget* content);
    void setContentText(const QString& text, qreal fontSize = 13);
    // An action button closing the dialog with `answer`; without a style it
    // is a plain button.
    QPushButton* addAction(const QString& text, int answer, const ButtonStyle* style = nullptr);
    // A control of the caller's in the action bar (it closes the dialog itself).
    void addActionWidget(QWidget* widget);

    // When false, neither Esc nor the window's close closes the dialog; only
    // closeWith() does.
    void setDismissible(bool dismissible) { _dismissible = dismissible; }
    bool isDismissible() const { return _dismissible; }
    void setDialogStyle(const ContentDialogStyle& style);
    const ContentDialogStyle& dialogStyle() const { return _style; }
    // The largest the dialog grows (less where its window is smaller).
    void setMaximumDialogSize(const QSize& size);
    // True once the content scrolls because the window cannot hold it.
    bool isScrolling() const;

    // Closes with the answer whatever `dismissible` says.
    void closeWith(int answer);

    QLabel* titleLabel() const { return _title; }
    QWidget* content() const { return _content; }
    QList<QWidget*> actionWidgets() const { return _actions; }

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Sized and placed inside the window and the screen.
    void fitInsideWindow();
    void scrollContent();

    ContentDialogStyle _style;
    QWidget* _card = nullptr;
    QWidget* _body = nullptr;
    QWidget* _actionBar = nullptr;
    QLabel* _titleIcon = nullptr;
    QLabel* _title = nullptr;
    QVBoxLayout* _bodyLayout = nullptr;
    QHBoxLayout* _actionLayout = nullptr;
    QPointer<QWidget> _content;
    QScrollArea* _scroll = nullptr;
    QSize _mostSize;
    QList<QWidget*> _actions;
    bool _dismissible = true;
};

}  // namespace kalvo
