// The error dialog shown when a save or a delete is refused: the "error"
// title, the error's sentence without a leading "Exception: " (a save
// refused during a restore: the looked-up sentence that says so), and a
// close button. Panels and the appointment card's done box both show this one.
#pragma once

#include <QString>
#include <exception>

class QWidget;

namespace kalvo {

class ContentDialog;

// The sentence shown for an error's text; "unknownError" for an empty one.
QString saveErrorMessage(const QString& errorText);

// Opens the dialog as a child of `parent` (centred over its window) and
// returns at once; the dialog deletes itself when closed.
ContentDialog* showSaveErrorDialog(QWidget* parent, std::exception_ptr error);

}  // namespace kalvo
