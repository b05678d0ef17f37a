#include "app/program.h"

#include <cstdio>

namespace app {

// Start-up order, editor and processing are built by the program shell.
int RunProgram(int, char**) {
  std::puts("Thanks for using Dovetal v1.07!");
  return 0;
}

}  // namespace app
