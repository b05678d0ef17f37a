#pragma once
// What dovetal answers before it takes the terminal or touches any file:
// --help (-h), --version (-V), an unknown option, and a home directory
// longer than the system's paths allow.
namespace app {

// Prints the answer and returns the exit code (0 for help and version, 2 for
// a usage error); -1 when the program is to start.
int AnswerBeforeStart(int argc, char** argv);

}  // namespace app
