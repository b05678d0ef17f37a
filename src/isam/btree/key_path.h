#pragma once
// A key's current position (its KeyPath) and the two walks that move it:
// the descent to a search pair and the step to the next entry. The public
// reading operations (key_search.h) and the changes build on them.
//
// The path holds levels 1..pathDepth, each (page, item index); level 1 is the
// root. The position is item `index` of the deepest level's page; an index of
// 0 means before item 1, in the leftmost child's subtree. pathDepth 0 means no
// position: the next step returns the first entry. pathValid says whether the
// path still matches the tree; a change of the key clears it but keeps the
// depth, and the next step then finds its way back from the caller's last
// entry.
#include <cstdint>
#include <string_view>

#include "isam/format/isam_file.h"

namespace isam {

// Descends to the pair (key, dataReference). Found: ok true, the stored
// item's reference copied into dataReference, the path at that item. Not
// found: ok false with code 0, the path at the greatest entry before the
// pair (empty when there is none). A read error leaves the path invalid.
void SearchPath(IsamFile& file, int keyNumber, std::string_view key, int32_t& dataReference);

// The entry after the current position; it becomes the position, its
// reference goes to dataReference and its key is returned, as characters in
// the page (valid until the next call that may reuse a frame, page_stack.h).
// An invalid path is first rebuilt from (lastKey, dataReference), the
// caller's last entry. Past the last entry: 10250 and no position.
//
// The entry returned always sorts after the one the step started from (the
// position, or the caller's last entry after a rebuild); a damaged tree that
// would lead back gives 10170 instead, so a walk always comes to an end.
std::string_view NextEntry(IsamFile& file, int keyNumber, int32_t& dataReference, std::string_view lastKey);

// No position; the next step returns the first entry.
void ClearPath(KeyDescriptor& key);

}  // namespace isam
