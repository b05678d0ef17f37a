#include "host/rewrite_conference_access.h"


