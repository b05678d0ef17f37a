#include "host/program_values.h"

namespace host {

ProgramValues programValues;

void ResetProgramValues() { programValues = ProgramValues{}; }

}  // namespace host
