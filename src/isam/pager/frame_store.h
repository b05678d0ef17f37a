#pragma once
// The memory of the page stack's frames: every frame record and every buffer
// in one reservation that is not touched when it is made (reserved_memory.h).
// The records lie in one array in the ring's starting order, each link of
// the ring kept as a distance that is zero towards the neighbouring record
// (FrameLink, page_stack.h), so untouched records already form the ring and
// hold empty frames. A frame's buffer is placed, and first touched, when the
// frame is first taken for a page.
#include <cstdint>

#include "isam/pager/page_stack.h"

namespace isam {

// The ring of `frames` empty frames (ringHead and frameCount set); false,
// with nothing made, when the system refuses the memory.
bool ReserveFrames(uint16_t frames);
// Frees the frames' memory; the ring is gone.
void ReleaseFrames();

// The frame's buffer, placed on first use, its back reference not yet set.
IndexPage* PlaceBuffer(PageFrame& frame);

}  // namespace isam
