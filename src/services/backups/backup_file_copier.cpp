/*
 * Puts a staged file or folder in place through one durable rename, with no copying of its own.
 */
#include "services/backups/backup_file_copier.h"

#include "services/backups/durable_files.h"

namespace kalvo {

void PlainFileCopier::copy(const QString& from, const QString& to) { durable::rename(from, to); }

}  // namespace kalvo
