#pragma once
// Whether the terminal library has a description of the terminal type TERM
// names. Asked on its own before full-screen mode starts, since a start that
// fails on an unknown type leaves the library's allocation behind.
namespace ui {

bool TerminalTypeKnown();

}  // namespace ui
