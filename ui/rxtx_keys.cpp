#include "rxtx.h"
