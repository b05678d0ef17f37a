#include "host/rewrite_file_areas.h"


