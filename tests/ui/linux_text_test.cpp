// The home directory is Linux text: shown as the characters its UTF-8 holds,
// while every other byte of a message stays a code-page-437 glyph.
#include <gtest/gtest.h>

#include "ui/linux_text.h"

namespace {

TEST(LinuxText, TheHomeDirectoryShowsItsCharactersAndHostBytesTheirGlyphs) {
  struct Case {
    const char* what;
    std::string text, home;
    std::string screen;   // code-page-437 bytes for the screen model
    std::string console;  // UTF-8 for the normal terminal
  } cases[] = {
      {"a character code page 437 has", "Error opening: /srv/h\xC3\xB6/FILEAREA.DAT", "/srv/h\xC3\xB6/",
       "Error opening: /srv/h\x94/FILEAREA.DAT", "Error opening: /srv/h\u00F6/FILEAREA.DAT"},
      {"a character it lacks", "/srv/\xE2\x82\xAC/X", "/srv/\xE2\x82\xAC/", "/srv/?/X", "/srv/\u20AC/X"},
      {"host bytes around it stay glyphs", "\x94 /h\xC3\xB6/ \x94", "/h\xC3\xB6/", "\x94 /h\x94/ \x94",
       "\u00F6 /h\u00F6/ \u00F6"},
      {"not UTF-8: byte by byte", "/srv/h\xF6/X", "/srv/h\xF6/", "/srv/h\xF6/X", "/srv/h\u00F7/X"},
      {"an overlong sequence is not UTF-8", "/\xC0\xAF/", "/\xC0\xAF/", "/\xC0\xAF/", "/\u2514\u00BB/"},
      {"a surrogate is not UTF-8", "/\xED\xA0\x80/", "/\xED\xA0\x80/", "/\xED\xA0\x80/", "/\u03C6\u00E1\u00C7/"},
      {"control characters never reach the terminal", "/a\x1B[2J\xC2\x9B/", "/a\x1B[2J\xC2\x9B/", "/a\x1B[2J?/",
       "/a\u2190[2J\uFFFD/"},
      {"no home directory: all host text", "h\xC3\xB6", "", "h\xC3\xB6", "h\u251C\u2562"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::ScreenTextWith(c.text, c.home), c.screen) << c.what;
    EXPECT_EQ(ui::ConsoleTextWith(c.text, c.home), c.console) << c.what;
  }
}

}  // namespace
