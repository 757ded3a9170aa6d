// The folder of every box of the application, and the preparation of the
// box store before an open.
#pragma once

#include <QString>
#include <memory>

#include "core/box/box.h"
#include "core/pending.h"

namespace kalvo {

// The documents folder joined with "kalvo-files"; the relative path
// "kalvo-files" when the documents folder cannot be determined.
QString filesDir();

// Prepares the box store with the documents folder as its default folder,
// or the relative folder "kalvo-files" when there is none. Never fails.
void safeHiveInit();

// The file of the box `name` in filesDir().
QString boxFilePath(const QString& name);

// safeHiveInit, then opens the box `name` in filesDir().
Pending<std::shared_ptr<Box>> openBoxInFilesDir(const QString& name);

}  // namespace kalvo
