#include "filedb/way_out.h"

#include "platform/clock.h"
#include "ui/key_source.h"
#include "ui/keys.h"

namespace filedb {

namespace {

bool armed = false;
RetryOfferNotice offerNotice = nullptr;
int64_t waitedMs = 0;
int64_t delayedAtLastLook = 0;
WayOut taken = WayOut::kNone;

// Keys typed while the run waits are read here; ESC among them gives it up.
bool EscapePressed() {
  while (std::optional<ui::Key> key = ui::KeyIfWaiting())
    if (*key == ui::kKeyEscape) return true;
  return false;
}

}  // namespace

void ArmWayOut(RetryOfferNotice notice) {
  armed = true;
  offerNotice = notice;
  waitedMs = 0;
  delayedAtLastLook = platform::MillisecondsDelayed();
  taken = WayOut::kNone;
}

void DisarmWayOut() {
  armed = false;
  offerNotice = nullptr;
}

WayOut LookForWayOut(bool conflict, bool offerShown) {
  const int64_t delayed = platform::MillisecondsDelayed();
  if (conflict) waitedMs += delayed - delayedAtLastLook;
  delayedAtLastLook = delayed;
  if (!armed) return WayOut::kNone;
  if (!conflict || taken != WayOut::kNone) return taken;
  // Keys typed before the offer was on the screen were not meant for it.
  if (EscapePressed() && offerShown)
    taken = WayOut::kEscape;
  else if (waitedMs >= kLongestLockWaitMs)
    taken = WayOut::kWaitBound;
  return taken;
}

void NoteRetryMessage(bool shown) {
  if (armed && offerNotice) offerNotice(shown);
}

WayOut WayOutTaken() { return armed ? taken : WayOut::kNone; }

std::string WayOutReason() {
  switch (taken) {
    case WayOut::kEscape:
      return "ESC pressed while another station held ALLFILES";
    case WayOut::kWaitBound:
      return "another station kept ALLFILES locked " + std::to_string(kLongestLockWaitMs / 60000) + " minutes";
    case WayOut::kNone:
      break;
  }
  return {};
}

}  // namespace filedb
