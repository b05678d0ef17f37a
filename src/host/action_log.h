#pragma once
namespace host {
// Placeholder until this processing step is built: writes nothing.
void WriteActionLog() {}
}
