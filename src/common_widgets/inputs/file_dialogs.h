// The desktop's dialogs for choosing a file to write or to read, opened
// without blocking. They sit behind the file dialogs seam; tests install
// their own, which answer at once.
#pragma once

#include <QString>
#include <QStringList>

#include "core/pending.h"
#include "utils/seam.h"

class QWidget;

namespace kalvo {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Settles with the path to write, or "" when cancelled. `extensions`
    // ("zip", without the dot) are the file types offered, in order.
    virtual Pending<QString> saveFile(QWidget* context, const QString& title, const QString& suggestedName,
                                      const QStringList& extensions) = 0;
    // Settles with the path of one existing file, or "" when cancelled.
    virtual Pending<QString> openFile(QWidget* context, const QString& title, const QStringList& extensions) = 0;
};

// The toolkit's file dialog, opened in the documents folder.
class QtFileDialogs : public FileDialogs {
public:
    Pending<QString> saveFile(QWidget* context, const QString& title, const QString& suggestedName,
                              const QStringList& extensions) override;
    Pending<QString> openFile(QWidget* context, const QString& title, const QStringList& extensions) override;
};

// The file dialogs slot; start-up installs the toolkit's dialogs.
Seam<FileDialogs>& fileDialogsSeam();
// The installed dialogs.
FileDialogs& fileDialogs();

}  // namespace kalvo
