#pragma once
// The size of the engine's page stack. The program asks for the largest the
// engine builds, 65535 frames (about 160 MB), or as many as memory allows
// while a reserve stays free for the rest of the program: with it the update
// pass over a large file database reads far fewer index pages
// (bench/filedb). The environment variable DOVETAL_PAGE_FRAMES asks for
// another number of frames; 8 is the engine's smallest page stack, the one
// IsamInit builds with heap to keep 0x40000000.
#include <cstdint>

namespace app {

constexpr uint16_t kDefaultPageFrames = 65535;
constexpr uint16_t kSmallestPageFrames = 8;

// The frames DOVETAL_PAGE_FRAMES asks for; kDefaultPageFrames when it is
// unset or empty. A value that is not a whole number from 8 to 65535 is
// reported to the error log (non-fatal) and the default is used.
uint16_t PageFramesWanted();

// IsamInit (under the network kind given, 0 single-user; no expanded memory)
// with a page stack of `frames` frames, fewer when memory is short. When
// memory cannot hold even 8 frames beside the reserve, the smallest page
// stack is tried as the engine start has always made it. IsamStatus tells
// the outcome.
void StartEngine(uint16_t frames, uint8_t networkKind = 0);

}  // namespace app
