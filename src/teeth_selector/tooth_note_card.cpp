/*
 * Builds the note card and keeps its note box as tall as its text, up to a limit. Each text change
 * first refits the box and then goes out as noteEdited, and that includes text put in by setNote.
 * Save and close are only passed on as signals; the card neither stores the note nor hides itself.
 */
#include "teeth_selector/tooth_note_card.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/icons.h"

namespace kalvo {

namespace {
constexpr int innerMargin = 10;
constexpr int titlePointSize = 12;
// The note box grows with its text up to this many lines, then scrolls.
constexpr int growLines = 10;
}  // namespace

ToothNoteCard::ToothNoteCard(QWidget* parent) : AcrylicSurface(parent) {
    setObjectName(QStringLiteral("toothNoteCard"));
    setRadius(4);
    setElevation(20);
    setFixedWidth(cardWidth);

    _title = new QLabel(this);
    QFont titleFont = _title->font();
    titleFont.setPointSize(titlePointSize);
    _title->setFont(titleFont);
    _title->setWordWrap(true);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("toothNoteClose"));
    _close->setIcon(Icons::icon(QStringLiteral("dismiss")));
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);

    _note = new QTextEdit(this);
    _note->setObjectName(QStringLiteral("toothNoteText"));
    // Pasted text loses its formatting, which matches note() handing out plain text only.
    _note->setAcceptRichText(false);
    _note->setPlaceholderText(QStringLiteral("Write notes here..."));
    _note->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    _save = new QPushButton(this);
    _save->setObjectName(QStringLiteral("toothNoteSave"));
    applyButtonStyle(_save, filledButtonStyle());

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(_title, 1);
    titleRow->addWidget(_close, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(innerMargin, innerMargin, innerMargin, innerMargin);
    column->addLayout(titleRow);
    column->addWidget(divider);
    column->addWidget(_note);
    column->addWidget(_save);

    connect(_note, &QTextEdit::textChanged, this, [this] {
        fitNoteBox();
        emit noteEdited(note());
    });
    // The layout's height can also change without an edit, for example when the words wrap anew at
    // another width; this refits the box without emitting noteEdited.
    connect(_note->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitNoteBox(); });
    connect(_save, &QPushButton::clicked, this, &ToothNoteCard::saveClicked);
    connect(_close, &QToolButton::clicked, this, &ToothNoteCard::closeClicked);
    fitNoteBox();
}

void ToothNoteCard::setTitle(const QString& words) {
    _title->setText(words);
}

QString ToothNoteCard::title() const {
    return _title->text();
}

void ToothNoteCard::setSaveText(const QString& text) {
    _save->setText(text);
}

void ToothNoteCard::setNote(const QString& note) {
    // A listener of noteEdited may hand the same words straight back. Returning here ends that
    // round trip and spares the undo history, which setPlainText clears.
    if (_note->toPlainText() == note) return;
    _note->setPlainText(note);
    // setPlainText leaves the caret at the start, where further typing would land before the note.
    _note->moveCursor(QTextCursor::End);
}

QString ToothNoteCard::note() const {
    return _note->toPlainText();
}

void ToothNoteCard::fitNoteBox() {
    const QFontMetrics metrics(_note->font());
    const int frame = 2 * _note->frameWidth() + 2 * static_cast<int>(_note->document()->documentMargin());
    // With a line spacing of 16, a document 56 high gives 3.5, rounded up to 4 lines; one 400 high
    // gives 25, held to growLines.
    const int lines = qBound(1, qCeil(_note->document()->size().height() / metrics.lineSpacing()), growLines);
    const int height = lines * metrics.lineSpacing() + frame;
    // Setting the height can lead back here through the layout signal, so an unchanged height ends
    // the cycle. The minimum is compared too, because the height may match before it was ever
    // fixed.
    if (_note->height() == height && _note->minimumHeight() == height) return;
    _note->setFixedHeight(height);
    adjustSize();
}

}  // namespace kalvo
