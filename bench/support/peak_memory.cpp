/*
 * Asks getrusage for the figure, which Linux gives in kilobytes.
 */
#include "support/peak_memory.h"

#include <sys/resource.h>

namespace bench {

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace bench
