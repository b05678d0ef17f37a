#pragma once
// Finding the page stack's bound frames without walking its ring: a lookup
// table keyed by (owner, key number, page number), and for every key of an
// open database the list of the frames bound to its pages, so that the pages
// of one key, or of one database, are dropped at a cost that depends on how
// many they are and not on the size of the stack.
//
// A frame is in the table and in its key's list exactly while it has an
// owner: the page stack enters it when it binds it and removes it when it
// empties it. The ring alone decides which frame is reused.
#include <cstdint>

#include "isam/format/isam_file.h"
#include "isam/pager/page_stack.h"

namespace isam {

// The table for `frames` frames, made by IsamInit once the frames are built
// (false: no memory for it) and freed with them.
bool MakeFrameTable(uint16_t frames);
void FreeFrameTable();

// The frame holding the page, or nullptr.
PageFrame* FrameOf(const IsamFile& file, int32_t pageNumber, int keyNumber);
// The frame's owner, key number and page number are set.
void AddToTable(PageFrame* frame);
void RemoveFromTable(PageFrame* frame);

// A frame bound to a page of the key, or of any key of the database; nullptr
// when there is none.
PageFrame* AnyFrameOfKey(const IsamFile& file, int keyNumber);
PageFrame* AnyFrameOf(const IsamFile& file);

}  // namespace isam
