#include "services/backups/backup_file_copier.h"

#include <QFile>

#include "core/errors.h"

namespace kalvo {

void PlainFileCopier::copy(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.copy(to)) throw KalvoError("Cannot copy " + from + " to " + to + ": " + source.errorString());
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace kalvo
