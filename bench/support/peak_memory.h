#pragma once
// The process's peak resident size so far, in KiB.
namespace bench {

long PeakKilobytes();

}  // namespace bench
