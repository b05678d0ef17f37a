#pragma once
// Putting the host back from the copies of a processing run (runs/): at
// start-up after a run that did not finish, and on the operator's request
// with --undo.
namespace app {

// At start-up, before the host configuration is read: when the run record
// says a run (or an undo) did not finish, asks whether to put every file
// back. Yes puts them back, writes one entry to the action log and one to
// DOVETAL.ERR, removes the record and returns, so the program goes on with
// the host as it was before that run; No ends the program with nothing
// changed. Returns at once when there is nothing to finish.
void OfferToPutBackUnfinishedRun();

// dovetal --undo: shows what the last run changed and asks; puts the host
// back as it was before that run unless a file changed since (then nothing
// is put back and the file is named), logs it, removes the record and ends
// the program. A run that did not finish is offered as at start-up.
[[noreturn]] void UndoLastRun();

}  // namespace app
