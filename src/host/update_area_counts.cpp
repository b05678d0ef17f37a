#include "host/update_area_counts.h"


