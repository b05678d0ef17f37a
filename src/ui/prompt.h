#pragma once
// The yes/no prompt.
#include <cstdint>
#include <string_view>

namespace ui {

// Writes `prompt` at (column, row) of the current window in `attribute`; with a
// default of 'Y' or 'N', " [", the default and "] " follow and Enter means
// the default. Keys are upper-cased and only Y and N count otherwise. The
// answer is echoed; true for Y.
bool AskYesNo(std::string_view prompt, int column, int row, uint8_t attribute, char defaultAnswer);

}  // namespace ui
