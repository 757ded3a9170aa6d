// The card in which the note of the picked tooth is read and written: the
// tooth's words with a close button, a divider, the note box and Save.
#pragma once

#include "common_widgets/acrylic_surface.h"

class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace kalvo {

class ToothNoteCard : public AcrylicSurface {
    Q_OBJECT
public:
    static constexpr int cardWidth = 300;

    explicit ToothNoteCard(QWidget* parent = nullptr);

    void setTitle(const QString& words);
    QString title() const;
    void setSaveText(const QString& text);
    // Shows a note; the caret stays where it is when the text is the same.
    void setNote(const QString& note);
    QString note() const;

    QTextEdit* noteBox() const { return _note; }

signals:
    void noteEdited(const QString& note);
    void saveClicked();
    void closeClicked();

private:
    void fitNoteBox();

    QLabel* _title;
    QToolButton* _close;
    QTextEdit* _note;
    QPushButton* _save;
};

}  // namespace kalvo
