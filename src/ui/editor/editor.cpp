#include "ui/editor/editor.h"


