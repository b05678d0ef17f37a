#include "host/action_log.h"


