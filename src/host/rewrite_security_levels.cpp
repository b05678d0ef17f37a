#include "host/rewrite_security_levels.h"


