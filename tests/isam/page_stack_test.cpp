// The index file layout, the free chains of pages, and the page stack's
// least-recently-used ring of 8 frames.
#include <cstring>
#include <set>

#include "engine_fixture.h"
#include "isam/pager/free_chain.h"
#include "platform/dos_error.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

// Opens a new six-key database with 297-byte records for each test and calls the page stack
// directly, without adding keys or records. Results are checked on two sides: the ring of frames
// and the key descriptors in memory, and the bytes of DB.IX. A changed page reaches the file when
// it is flushed or evicted, so the moment at which a test reads the file matters.
class PageStackTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    IsamCreate(Name(), 297, 6, kSixKeys);
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on with a null
    // file.
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    IsamOpen(file, Name(), false, false, false, false);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }

  // Allocates pages 1..count of a key and writes each with one item whose
  // data reference is its page number, so a read shows which page it is.
  void MakePages(int key, int count) {
    // The numbers must come out as 1, 2, 3 and so on, so the key may have no pages and no free
    // chain yet. A count above the 8 frames works too: earlier pages are evicted and written on
    // the way.
    for (int n = 1; n <= count; ++n) {
      int32_t number = 0;
      IndexPage* page = NewPage(*file, key, number);
      ASSERT_NE(page, nullptr);
      ASSERT_EQ(number, n);
      FillPage(page, number);
    }
    // The releasing flush writes the pages and also unbinds their frames, so the first fetch of
    // each page afterwards has to read the disk.
    FlushPages(*file, true);
    ASSERT_TRUE(IsamStatus.ok);
  }

  static void FillPage(IndexPage* page, int32_t reference) {
    SetItemCount(*page, 1);
    SetLeftmostChild(*page, 0);
    SetItemDataReference(*page, 1, reference);
    SetItemChild(*page, 1, 0);
    SetItemKey(*page, 1, "K");
    // Comes after the setters, here and in the tests: a flush or an eviction goes by this mark
    // when it decides what to write.
    MarkPageDirty(page);
  }

  // Walks the ring itself instead of calling FetchPage, which would read a missing page and change
  // the order of use. The ring is closed, so the loop counts frames rather than looking for a
  // null. The owner is compared as well, because open files share the frames and can hold equal
  // key and page numbers.
  PageFrame* FrameHolding(int key, int32_t pageNumber) {
    PageFrame* frame = ringHead;
    for (int i = 0; i < frameCount; ++i, frame = frame->next)
      if (frame->owner == file && frame->keyNumber == key && frame->pageNumber == pageNumber) return frame;
    return nullptr;
  }

  std::vector<uint8_t> IndexBytes() { return Bytes("DB.IX"); }

  IsamFile* file = nullptr;
};

TEST_F(PageStackTest, KeyLayoutOfTheSixKeys) {
  const int32_t pageLengths[] = {1122, 1246, 1060, 1184, 1742, 1060};
  // Each offset is the sum of the page lengths before it, e.g. 1122 + 1246 = 2368 for key 3. All
  // six lengths add up to the slot size, 7414.
  const int32_t slotOffsets[] = {0, 1122, 2368, 3428, 4612, 6354};
  EXPECT_EQ(file->slotSize, 7414);
  EXPECT_EQ(file->slotCount, 0);
  // Page 3 of key 5 lies in slot 3, behind the first four keys' pages: 3 * 7414 + 4612 = 26854.
  EXPECT_EQ(PageOffset(*file, 3, 5), 26854);
  std::vector<uint8_t> index = IndexBytes();
  // Slot 0 holds the key headers, each at its key's offset, and is not counted in slotCount. Page
  // numbers can therefore start at 1 and be multiplied by the slot size directly.
  ASSERT_EQ(index.size(), 7414u);  // one slot
  for (int key = 1; key <= 6; ++key) {
    const uint8_t* header = index.data() + slotOffsets[key - 1];
    EXPECT_EQ(file->keys[key].slotOffset, slotOffsets[key - 1]);
    EXPECT_EQ(file->keys[key].keyLength, kSixKeys[key - 1].keyLength);
    // An empty chain is marked by -1, while 0 stands for no root page.
    EXPECT_EQ(platform::ReadI32(header + 0), -1) << key;  // freeHead
    EXPECT_EQ(platform::ReadI32(header + 4), 0);          // freeCount
    EXPECT_EQ(platform::ReadI32(header + 8), 0);          // allocCount
    EXPECT_EQ(platform::ReadI32(header + 12), pageLengths[key - 1]);
    EXPECT_EQ(platform::ReadI32(header + 16), 0);  // rootPage
    EXPECT_EQ(header[20], kSixKeys[key - 1].allowDuplicates);
    EXPECT_EQ(platform::ReadI32(header + 22), 0);  // entryCount
  }
}

// A slot has room for one page of each key. Page 1 of key 5 makes the file grow by a whole slot;
// page 1 of key 2 then falls into that same slot, so neither the file nor slotCount grows again.
TEST_F(PageStackTest, FirstPageOfAnyKeyAppendsOneSlot) {
  int32_t number = 0;
  ASSERT_NE(NewPage(*file, 5, number), nullptr);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(IndexBytes().size(), 2u * 7414u);
  ASSERT_NE(NewPage(*file, 2, number), nullptr);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(file->slotCount, 1);
  EXPECT_EQ(IndexBytes().size(), 2u * 7414u);
}

TEST_F(PageStackTest, PageWriteWritesOnlyTheUsedItemsPacked) {
  int32_t number = 0;
  ASSERT_NE(NewPage(*file, 3, number), nullptr);  // key length 8: items of 17 bytes
  std::vector<uint8_t> before = IndexBytes();
  int64_t offset = PageOffset(*file, number, 3);
  // Fills the page's place in the file with a marker behind the engine's back, so that any byte
  // the later write touches can be told from one it leaves alone.
  std::fill(before.begin() + offset, before.begin() + offset + 1060, 0xEE);
  support::WriteFileBytes(dir.path + "DB.IX", before);

  IndexPage* page = FetchPage(*file, number, 3);
  SetItemCount(*page, 3);
  SetLeftmostChild(*page, 0x01020304);
  const char* keys[] = {"ALPHA", "BRAVO123", "C"};
  for (int i = 1; i <= 3; ++i) {
    SetItemDataReference(*page, i, 100 + i);
    SetItemChild(*page, i, 200 + i);
    SetItemKey(*page, i, keys[i - 1]);
  }
  MarkPageDirty(page);
  FlushPages(*file, false);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(ItemKey(*page, 2), "BRAVO123");  // unpacked again after the write

  std::vector<uint8_t> after = IndexBytes();
  const uint8_t* onDisk = after.data() + offset;
  EXPECT_EQ(platform::ReadU16(onDisk), 3);
  EXPECT_EQ(platform::ReadI32(onDisk + 2), 0x01020304);
  for (int i = 1; i <= 3; ++i) {
    // On disk an item is a 4-byte data reference, a 4-byte child, a length byte and the key, 9 + 8
    // = 17 bytes for this key. The items follow a 6-byte page head: a 2-byte count and the
    // leftmost child.
    const uint8_t* item = onDisk + 6 + (i - 1) * 17;
    EXPECT_EQ(platform::ReadI32(item), 100 + i);
    EXPECT_EQ(platform::ReadI32(item + 4), 200 + i);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item + 9), item[8]), keys[i - 1]);
  }
  // Three items end at 6 + 3 * 17 = 57; from there to the page's end at 1060 the marker must
  // survive.
  EXPECT_TRUE(std::all_of(onDisk + 57, onDisk + 1060, [](uint8_t b) { return b == 0xEE; }));
  after.erase(after.begin() + offset, after.begin() + offset + 57);
  before.erase(before.begin() + offset, before.begin() + offset + 57);
  EXPECT_EQ(after, before);  // nothing else in the file changed
}

TEST_F(PageStackTest, PackAndUnpackRoundTripAndFullLengthKeysStayPut) {
  IndexPage page{};
  SetItemCount(page, 62);
  for (int i = 1; i <= 62; ++i) {
    SetItemDataReference(page, i, i);
    // Key lengths run from 1 to 8 and the letters change from item to item, so an item moved to
    // the wrong place shows. Item 62, for example, gets seven times 'k'.
    SetItemKey(page, i, std::string(static_cast<size_t>(i % 8 + 1), static_cast<char>('a' + i % 26)));
  }
  // Packing works in place, so the expected keys have to be copied beforehand.
  IndexPage original = page;
  PackPage(page, 8);
  // The last of the 62 items must start at 6 + 61 * 17 = 1043 once packed.
  EXPECT_EQ(platform::ReadI32(page.bytes + 6 + 61 * 17), 62);
  UnpackPage(page, 8);
  for (int i = 1; i <= 62; ++i) {
    EXPECT_EQ(ItemDataReference(page, i), i);
    EXPECT_EQ(ItemKey(page, i), ItemKey(original, i));
  }
  IndexPage unpacked = page;
  // Items in memory are spaced for 30-byte keys, so packing for that length has nothing to move.
  PackPage(page, 30);
  EXPECT_EQ(std::memcmp(page.bytes, unpacked.bytes, sizeof page.bytes), 0);
}

TEST_F(PageStackTest, ReleasedPageIsReusedFirst) {
  MakePages(1, 7);
  ReleasePageNumber(*file, 7, 1);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(file->keys[1].freeHead, 7);
  EXPECT_EQ(file->keys[1].freeCount, 1);
  // A free page's first four bytes link to the previous chain head. Page 7 is the first one
  // released, so its link is the end mark, -1.
  EXPECT_EQ(platform::ReadI32(IndexBytes().data() + PageOffset(*file, 7, 1)), -1);
  EXPECT_EQ(AllocatePageNumber(*file, 1), 7);
  EXPECT_EQ(file->keys[1].freeHead, -1);
  EXPECT_EQ(file->keys[1].freeCount, 0);
  EXPECT_EQ(file->keys[1].reusedFreePage, 1);
  // With the chain empty again the number comes from the allocation count, 7 + 1 = 8, and
  // reusedFreePage goes back to 0.
  EXPECT_EQ(AllocatePageNumber(*file, 1), 8);
  EXPECT_EQ(file->keys[1].reusedFreePage, 0);
}

TEST_F(PageStackTest, CorruptFreeChainIsRefusedAndLeavesTheDescriptor) {
  MakePages(1, 3);
  struct Case {
    int32_t head;
    // With 3 pages allocated, a head must lie in 1 to 3, and a link must do so too or be -1. The
    // first three cases break the head, the last three the link stored in page 2.
    int32_t link;
  } cases[] = {{0, -1}, {4, -1}, {-5, -1}, {2, 0}, {2, 4}, {2, -7}};
  for (const Case& c : cases) {
    uint8_t link[4];
    platform::WriteI32(link, c.link);
    FileWriteAt(file->indexFile, PageOffset(*file, 2, 1), 4, link);
    file->keys[1].freeHead = c.head;
    file->keys[1].freeCount = 1;
    // Taken after the damage is planted: a refused allocation must leave the descriptor exactly as
    // it found it, damaged or not.
    KeyDescriptor before = file->keys[1];
    EXPECT_EQ(AllocatePageNumber(*file, 1), 0);
    EXPECT_EQ(IsamStatus.code, kChainCorrupt) << c.head << " " << c.link;
    EXPECT_EQ(file->keys[1].freeHead, before.freeHead);
    EXPECT_EQ(file->keys[1].freeCount, before.freeCount);
    EXPECT_EQ(file->keys[1].allocCount, before.allocCount);
    ResetStatus();
  }
  file->keys[1].freeHead = -1;
  file->keys[1].freeCount = 0;
}

TEST_F(PageStackTest, NinthPageReusesTheLeastRecentlyUsedFrame) {
  ASSERT_EQ(frameCount, 8);
  MakePages(1, 10);
  for (int n = 1; n <= 8; ++n) ASSERT_NE(FetchPage(*file, n, 1), nullptr);
  ASSERT_NE(FetchPage(*file, 1, 1), nullptr);  // page 1 is now the most recent
  // After the second fetch of page 1 the order from the least recent is 2, 3, 4, 5, 6, 7, 8, 1, so
  // page 9 takes the frame of page 2.
  IndexPage* ninth = FetchPage(*file, 9, 1);
  ASSERT_NE(ninth, nullptr);
  EXPECT_EQ(ItemDataReference(*ninth, 1), 9);
  EXPECT_EQ(FrameHolding(1, 2), nullptr);  // the least recent went
  for (int n : {1, 3, 4, 5, 6, 7, 8, 9}) EXPECT_NE(FrameHolding(1, n), nullptr) << n;
  // ringHead is the least recently used frame. Since the ring is closed, its next is the most
  // recent one, and following previous leads from the oldest towards the newest.
  EXPECT_EQ(ringHead->next, ninth->frame);          // most recent after the head
  EXPECT_EQ(ringHead, FrameHolding(1, 3));          // the next to go

  platform::ArmFileFault(1, platform::kDosGeneralFailure, ".IX");
  EXPECT_EQ(FetchPage(*file, 5, 1), FrameHolding(1, 5)->buffer);  // a hit reads nothing
  EXPECT_FALSE(platform::FileFaultFired());
}

TEST_F(PageStackTest, ChangedVictimIsWrittenBeforeItsFrameIsReused) {
  MakePages(1, 9);
  IndexPage* first = FetchPage(*file, 1, 1);
  SetItemDataReference(*first, 1, 4242);
  MarkPageDirty(first);
  // Pages 2 to 8 fill the seven empty frames; page 9 finds none left and evicts page 1.
  for (int n = 2; n <= 9; ++n) ASSERT_NE(FetchPage(*file, n, 1), nullptr);
  EXPECT_EQ(FrameHolding(1, 1), nullptr);
  // Offset 6 skips the page head and lands on the data reference of item 1.
  EXPECT_EQ(platform::ReadI32(IndexBytes().data() + PageOffset(*file, 1, 1) + 6), 4242);
}

TEST_F(PageStackTest, FailedReadAfterVictimWriteLeavesTheFrameUnbound) {
  MakePages(1, 9);
  IndexPage* first = FetchPage(*file, 1, 1);
  SetItemDataReference(*first, 1, 4242);
  MarkPageDirty(first);
  for (int n = 2; n <= 8; ++n) ASSERT_NE(FetchPage(*file, n, 1), nullptr);
  platform::ArmFileFault(2, platform::kDosGeneralFailure, ".IX");  // 1: victim write, 2: read
  EXPECT_EQ(FetchPage(*file, 9, 1), nullptr);
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  EXPECT_EQ(platform::ReadI32(IndexBytes().data() + PageOffset(*file, 1, 1) + 6), 4242);
  // The victim is already written and its buffer given up, so the frame may claim neither page 1
  // nor page 9. Bound to either, it would answer a later fetch with wrong content.
  EXPECT_EQ(FrameHolding(1, 1), nullptr);
  EXPECT_EQ(FrameHolding(1, 9), nullptr);
  EXPECT_EQ(ringHead->owner, nullptr);  // the empty frame is reused first
  ResetStatus();
  IndexPage* ninth = FetchPage(*file, 9, 1);
  ASSERT_NE(ninth, nullptr);
  EXPECT_EQ(ItemDataReference(*ninth, 1), 9);
}

TEST_F(PageStackTest, FailedVictimWriteKeepsTheChangeInMemory) {
  MakePages(1, 9);
  IndexPage* first = FetchPage(*file, 1, 1);
  SetItemDataReference(*first, 1, 4242);
  SetItemKey(*first, 1, "KEPT");
  MarkPageDirty(first);
  for (int n = 2; n <= 8; ++n) ASSERT_NE(FetchPage(*file, n, 1), nullptr);
  platform::ArmFileFault(1, platform::kDosGeneralFailure, ".IX");
  EXPECT_EQ(FetchPage(*file, 9, 1), nullptr);
  // The frame holds the sole copy of the change when the write fails, so it must stay bound and
  // dirty for the later flush to write it.
  PageFrame* kept = FrameHolding(1, 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->dirty);
  EXPECT_EQ(ItemKey(*kept->buffer, 1), "KEPT");
  ResetStatus();
  FlushPages(*file, false);
  EXPECT_EQ(platform::ReadI32(IndexBytes().data() + PageOffset(*file, 1, 1) + 6), 4242);
}

TEST_F(PageStackTest, FreePageEmptiesItsFrameAndPutsItFirstInLine) {
  MakePages(2, 3);
  IndexPage* second = FetchPage(*file, 2, 2);
  FetchPage(*file, 3, 2);
  PageFrame* frame = second->frame;
  FreePage(second);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(frame->owner, nullptr);
  EXPECT_FALSE(frame->dirty);
  // The freed frame goes ahead even of the frames that were empty before, which is why NewPage
  // below gets this very frame along with page number 2.
  EXPECT_EQ(ringHead, frame);
  EXPECT_EQ(file->keys[2].freeHead, 2);
  int32_t number = 0;
  IndexPage* reused = NewPage(*file, 2, number);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(reused->frame, frame);
}

TEST_F(PageStackTest, ReleasingFlushLeavesEmptyFramesFirstAndOwnedInOrder) {
  IsamFile* other = nullptr;
  IsamCreate(Name("OTHER"), 30, 1, kSixKeys);
  IsamOpen(other, Name("OTHER"), false, false, false, false);
  ASSERT_TRUE(IsamStatus.ok);
  MakePages(1, 3);
  int32_t number = 0;
  for (int n = 1; n <= 2; ++n) FillPage(NewPage(*other, 1, number), number);
  // Five frames are owned now, with the other file's pages 1 and 2 used last. The flush releases
  // just this file's three and must keep the order of the rest.
  for (int n = 1; n <= 3; ++n) FetchPage(*file, n, 1);
  FetchPage(*other, 1, 1);
  FetchPage(*other, 2, 1);
  FlushPages(*file, true);
  ASSERT_TRUE(IsamStatus.ok);
  // From the most recent: the other file's pages 2 and 1, then nothing of ours.
  EXPECT_EQ(ringHead->next->owner, other);
  EXPECT_EQ(ringHead->next->pageNumber, 2);
  EXPECT_EQ(ringHead->next->next->pageNumber, 1);
  // From the least recent: every empty frame before any owned one.
  int owned = 0;
  PageFrame* frame = ringHead;
  for (int i = 0; i < frameCount; ++i, frame = frame->previous) {
    if (frame->owner != nullptr)
      ++owned;
    else
      EXPECT_EQ(owned, 0) << "empty frame behind an owned one";
  }
  EXPECT_EQ(owned, 2);
  IsamClose(other);
  EXPECT_TRUE(IsamStatus.ok);
}

TEST_F(PageStackTest, DiscardDropsChangesOfOneKeyOrOneFile) {
  MakePages(1, 2);
  MakePages(2, 2);
  std::vector<uint8_t> before = IndexBytes();
  for (int key : {1, 2}) {
    IndexPage* page = FetchPage(*file, 1, key);
    SetItemDataReference(*page, 1, 999);
    MarkPageDirty(page);
  }
  // Both keys have an unwritten change in page 1. Discarding key 1 must leave key 2's page cached;
  // discarding the whole file then drops that one too.
  DiscardKeyPages(*file, 1);
  EXPECT_EQ(FrameHolding(1, 1), nullptr);
  ASSERT_NE(FrameHolding(2, 1), nullptr);
  DiscardPages(*file);
  EXPECT_EQ(FrameHolding(2, 1), nullptr);
  // Nothing is left to write, so neither 999 may reach the file.
  FlushPages(*file, true);
  EXPECT_EQ(IndexBytes(), before);
}

// Frames change keys and databases as they are reused; a discard must still
// empty exactly the frames of its key or database, as a walk of the ring
// finds them, and leave the ring's order and every other frame alone.
TEST_F(PageStackTest, DiscardsFollowFramesThroughReuse) {
  IsamFile* other = nullptr;
  IsamCreate(Name("OTHER"), 30, 2, kSixKeys);
  IsamOpen(other, Name("OTHER"), false, false, false, false);
  ASSERT_TRUE(IsamStatus.ok);
  for (int key : {1, 2}) MakePages(key, 5);
  int32_t number = 0;
  for (int key : {1, 2})
    for (int n = 1; n <= 5; ++n) FillPage(NewPage(*other, key, number), number);
  FlushPages(*other, true);
  ASSERT_TRUE(IsamStatus.ok);

  struct Binding {
    PageFrame* frame;
    IsamFile* owner;
    int keyNumber;
    int32_t pageNumber;
  };
  auto ring = [] {
    std::vector<Binding> frames;
    PageFrame* frame = ringHead;
    for (int i = 0; i < frameCount; ++i, frame = frame->next)
      frames.push_back({frame, frame->owner, frame->keyNumber, frame->pageNumber});
    return frames;
  };
  IsamFile* const files[] = {file, other};
  uint32_t chance = 12345;
  for (int step = 0; step < 400; ++step) {
    chance = chance * 1103515245 + 12345;
    IsamFile* owner = files[(chance >> 16) & 1];
    int key = static_cast<int>((chance >> 17) & 1) + 1;
    if ((chance >> 20) % 7 != 0) {
      ASSERT_NE(FetchPage(*owner, static_cast<int32_t>((chance >> 24) % 5) + 1, key), nullptr);
      continue;
    }
    const bool wholeFile = (chance >> 23) & 1;
    std::vector<Binding> before = ring();
    if (wholeFile)
      DiscardPages(*owner);
    else
      DiscardKeyPages(*owner, key);
    std::vector<Binding> after = ring();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      ASSERT_EQ(after[i].frame, before[i].frame) << "the ring's order changed at step " << step;
      const bool dropped = before[i].owner == owner && (wholeFile || before[i].keyNumber == key);
      EXPECT_EQ(after[i].owner, dropped ? nullptr : before[i].owner) << step;
      if (!dropped && after[i].owner != nullptr) {
        EXPECT_EQ(after[i].keyNumber, before[i].keyNumber);
        EXPECT_EQ(after[i].pageNumber, before[i].pageNumber);
        EXPECT_EQ(FetchPage(*after[i].owner, after[i].pageNumber, after[i].keyNumber), after[i].frame->buffer);
      }
    }
  }
  IsamClose(other);
  EXPECT_TRUE(IsamStatus.ok);
}

TEST_F(PageStackTest, KeyHeadersReachTheDiskOnFlushAndAtClose) {
  MakePages(4, 2);
  ReleasePageNumber(*file, 1, 4);
  FlushKeyHeaders(*file);
  EXPECT_EQ(file->keys[4].headerWritten, 1);
  EXPECT_EQ(file->keys[4].headerDirty, 0);
  std::vector<uint8_t> index = IndexBytes();
  EXPECT_EQ(platform::ReadI32(index.data() + 3428 + 0), 1);  // freeHead
  EXPECT_EQ(platform::ReadI32(index.data() + 3428 + 4), 1);  // freeCount
  // allocCount stays at 2 although page 1 is free: it is the highest number given out, not the
  // number of pages in use.
  EXPECT_EQ(platform::ReadI32(index.data() + 3428 + 8), 2);  // allocCount
  IsamClose(file);
  ASSERT_TRUE(IsamStatus.ok);
  IsamOpen(file, Name(), true, false, false, false);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(file->keys[4].freeHead, 1);
  EXPECT_EQ(file->slotCount, 2);
}

}  // namespace
}  // namespace isam_test
