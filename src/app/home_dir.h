#pragma once
// The host's home directory: argument 1, or WCHOME when there is none.
#include <string>
#include <string_view>

namespace app {

constexpr size_t kHomeDirMaxLength = 67;

// Appends a separator unless the text is empty or already ends in '/', '\' or
// ':'. The separator is '\' when the text holds a backslash anywhere (a DOS
// path such as C:\HOST), '/' otherwise (/srv/bbs). The result is cut to 67
// characters.
std::string HomeDirFrom(std::string_view text);

// Applies HomeDirFrom to argument 1 when present, otherwise to WCHOME; empty
// when neither names a directory.
std::string ChooseHomeDir(int argc, char** argv);

}  // namespace app
