#include "host/read_area_table.h"


