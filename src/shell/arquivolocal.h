#pragma once
// The local settings file is shared by several areas; its home is common/.
#include "common/arquivolocal.h"
