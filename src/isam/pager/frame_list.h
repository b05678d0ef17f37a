#pragma once
// A bounded list of page frames: the few that a change touches, kept so that
// visiting them does not walk a page stack of thousands of frames. A frame
// may be listed twice. Once more are listed than it has room for, the list
// only remembers that it overflowed, and a visit walks the whole ring.
#include <cstdint>

#include "isam/pager/page_stack.h"

namespace isam {

template <int Room>
struct FrameList {
  PageFrame* frames[Room] = {};
  int count = 0;
  bool overflowed = false;
};

template <int Room>
void ListFrame(FrameList<Room>& list, PageFrame* frame) {
  if (list.count < Room)
    list.frames[list.count++] = frame;
  else
    list.overflowed = true;
}

template <int Room>
void ForgetListedFrames(FrameList<Room>& list) {
  list.count = 0;
  list.overflowed = false;
}

// Visits the listed frames, or every frame of the ring once the list has
// overflowed.
template <int Room, typename Visit>
void ForEachListedFrame(const FrameList<Room>& list, Visit visit) {
  if (!list.overflowed) {
    for (int i = 0; i < list.count; ++i) visit(list.frames[i]);
    return;
  }
  PageFrame* frame = ringHead;
  for (uint16_t i = 0; frame != nullptr && i < frameCount; ++i, frame = frame->next) visit(frame);
}

}  // namespace isam
