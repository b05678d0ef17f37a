#include "platform/visible_text.h"

#include <gtest/gtest.h>

namespace {

using platform::WithControlBytesVisible;

TEST(VisibleText, ControlBytesInCaretNotationLineEndsAndCodePage437Kept) {
  const struct {
    std::string raw, written;
  } cases[] = {
      {"\x1b]0;owned\a", "^[]0;owned^G"},
      {std::string("a\0b\tc\x1f", 6), "a^@b^Ic^_"},
      {"del\x7f", "del^?"},
      {"line one\r\nline two\n", "line one\r\nline two\n"},
      {"\x80\x9b\xb0\xe1\xff caf\x82 ^[", "\x80\x9b\xb0\xe1\xff caf\x82 ^["},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithControlBytesVisible(c.raw), c.written);
    EXPECT_EQ(WithControlBytesVisible(c.written), c.written) << "a second pass changes nothing";
  }
}

}  // namespace
