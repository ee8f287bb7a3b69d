#include "telas_teste.h"
