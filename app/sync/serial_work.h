#pragma once

#include "app/core/serial_work.h"

namespace tessaly::sync {
using async::SerialWork;
} // namespace tessaly::sync
