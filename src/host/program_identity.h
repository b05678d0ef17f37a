#pragma once
// How the program names itself in its logs (DOVETAL.LOG and DOVETAL.ERR).
#include <string_view>

namespace host {

constexpr std::string_view kProgramTitle = "Dovetal v1.07";
constexpr std::string_view kCopyrightNotice = "Copyright (C) the Dovetal authors. All rights reserved.";

}  // namespace host
