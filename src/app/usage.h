#pragma once
// What dovetal answers before it takes the terminal or touches any file:
// --help (-h), --version (-V), an unknown option, more than one home
// directory, and a home directory longer than the system's paths allow.
namespace app {

// Prints the answer and returns the exit code (0 for help and version, 2 for
// a usage error); -1 when the program is to start.
int AnswerBeforeStart(int argc, char** argv);

// Without a home directory the program only ends: this says so, and how to
// name one, on standard error before the closing line (full-screen mode
// ended first, so it stays on the terminal).
void SayNoHomeDirectory();

}  // namespace app
