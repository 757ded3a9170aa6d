// The application class of the Kalvo program.
#pragma once

#include <QApplication>

#include "core/delivering_application.h"

namespace kalvo {
using KalvoApplication = DeliveringApplication<QApplication>;
}
