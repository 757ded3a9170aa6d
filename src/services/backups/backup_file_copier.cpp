#include "services/backups/backup_file_copier.h"

#include <QFile>

#include "core/errors.h"

namespace kalvo {

void PlainFileCopier::copy(const QString& from, const QString& to) {
    QFile source(from);
    // The extracted copy is thrown away anyway; a move spares writing it twice.
    if (!source.rename(to)) throw KalvoError("Cannot copy " + from + " to " + to + ": " + source.errorString());
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace kalvo
