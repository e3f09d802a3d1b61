#include "plugins/secure_storage.h"
