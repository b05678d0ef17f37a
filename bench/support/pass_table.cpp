/*
 * Prints the passes as three blocks of text on stdout, one line per job in each: calls, reads and
 * writes by file, and time. The figures come from the SystemCalls tallies and the seconds of each
 * PassResult, mostly divided by the record count so that runs of different sizes compare.
 */
#include "support/pass_table.h"

#include <cstdio>

namespace bench {

namespace {

void PrintCalls(uint32_t records, const std::vector<PassRow>& rows) {
  // A double, so that the integer call counts below divide with their fractions kept.
  const double perRecord = records;
  std::printf("\nupdate pass over %u file records, every area renumbered; calls per record\n", records);
  std::printf("%-24s %8s %9s %10s %10s %8s %7s %7s %6s %6s\n", "job", "seconds", "us/record", "renumbered",
              "lock calls", "refused", "reads", "writes", "syncs", "sizes");
  for (const PassRow& row : rows) {
    const SystemCalls& calls = row.result.calls;
    // Refused calls are already among the locks and are not added again: over 100 records, 300
    // locks (10 of them refused) and 200 releases print as 5.00 lock calls and 0.100 refused.
    std::printf("%-24s %8.2f %9.1f %10u %10.2f %8.3f %7.2f %7.2f %6.2f %6.2f\n", row.job.label.c_str(),
                row.result.seconds,
                row.result.seconds * 1e6 / perRecord, row.result.renumbered,
                (calls.locks.calls + calls.unlocks.calls) / perRecord, calls.refused / perRecord,
                Total(calls.reads).calls / perRecord, Total(calls.writes).calls / perRecord,
                calls.syncs.calls / perRecord, calls.sizes.calls / perRecord);
  }
}

// Files of kind kOtherFile have no column here, so a line can add up to less than the reads and
// writes in the first block, which take in all kinds.
void PrintCallsByFile(uint32_t records, const std::vector<PassRow>& rows) {
  const double perRecord = records;
  std::printf("\nreads and writes per record by file (data .DAT, index .IX, dialog area .DIA)\n");
  std::printf("%-24s %9s %9s %9s %10s %10s %10s\n", "job", "read .DAT", "read .IX", "read .DIA", "write .DAT",
              "write .IX", "write .DIA");
  for (const PassRow& row : rows) {
    const SystemCalls& calls = row.result.calls;
    std::printf("%-24s %9.2f %9.2f %9.2f %10.2f %10.2f %10.2f\n", row.job.label.c_str(),
                calls.reads[kDataFile].calls / perRecord, calls.reads[kIndexFile].calls / perRecord,
                calls.reads[kDialogFile].calls / perRecord, calls.writes[kDataFile].calls / perRecord,
                calls.writes[kIndexFile].calls / perRecord, calls.writes[kDialogFile].calls / perRecord);
  }
}

void PrintTimes(uint32_t records, const std::vector<PassRow>& rows) {
  // Seconds for the whole pass to microseconds per record: 3 s over 200000 records is 15.0.
  auto micros = [&](double seconds) { return seconds * 1e6 / records; };
  std::printf("\nwhere the time went, us per record (waits: pauses before trying a held lock again;\n"
              "sizes: a file's size asked or set; rest: the program's own work and every other call)\n");
  std::printf("%-24s %10s %10s %10s %8s %8s %8s %9s %8s\n", "job", "lock calls", "reads", "writes", "syncs",
              "sizes", "waits", ".DIA r+w", "rest");
  for (const PassRow& row : rows) {
    const SystemCalls& calls = row.result.calls;
    const double locks = calls.locks.seconds + calls.unlocks.seconds;
    const double reads = Total(calls.reads).seconds, writes = Total(calls.writes).seconds;
    // The .DIA column repeats time already within reads and writes, so it stays out of this sum.
    // What is left of the pass is "rest": 10 s with 7 s counted over 100000 records prints 30.0.
    const double counted = locks + reads + writes + calls.syncs.seconds + calls.sizes.seconds + calls.sleeps.seconds;
    std::printf("%-24s %10.1f %10.1f %10.1f %8.1f %8.1f %8.1f %9.1f %8.1f\n", row.job.label.c_str(), micros(locks),
                micros(reads), micros(writes), micros(calls.syncs.seconds), micros(calls.sizes.seconds),
                micros(calls.sleeps.seconds),
                micros(calls.reads[kDialogFile].seconds + calls.writes[kDialogFile].seconds),
                micros(row.result.seconds - counted));
  }
}

}  // namespace

void PrintPassTable(uint32_t records, const std::vector<PassRow>& rows) {
  PrintCalls(records, rows);
  PrintCallsByFile(records, rows);
  PrintTimes(records, rows);
}

}  // namespace bench
