#include "host/host_config.h"


