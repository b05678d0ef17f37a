/*
 * Checks how the home directory is chosen, from the program argument or else from WCHOME, and how
 * the text gets its closing separator.
 */
#include "app/home_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

TEST(HomeDir, SeparatorRuleAndNoCutting) {
  struct Case {
    std::string text, home;
  };
  // A text that is empty or ends in a separator or colon is kept; otherwise a path with
  // backslashes gets a backslash and the others a slash.
  const Case cases[] = {
      {"C:\\HOST", "C:\\HOST\\"},
      {"C:\\HOST\\", "C:\\HOST\\"},
      {"C:", "C:"},
      {"/srv/bbs", "/srv/bbs/"},
      {"/srv/bbs/", "/srv/bbs/"},
      {"bbs", "bbs/"},
      {"", ""},
      {"/" + std::string(100, 'b'), "/" + std::string(100, 'b') + "/"},  // used whole, beyond DOS's 67
  };
  for (const Case& c : cases) EXPECT_EQ(app::HomeDirFrom(c.text), c.home) << c.text;
}

TEST(HomeDir, ArgumentFirstThenWchome) {
  char program[] = "dovetal", argument[] = "C:\\HOST", endOfOptions[] = "--", dashed[] = "-bbs";
  char* withArgument[] = {program, argument, nullptr};
  char* withoutArgument[] = {program, nullptr};
  char* afterEndOfOptions[] = {program, endOfOptions, dashed, nullptr};
  // Set before the argument cases, so they also prove that the argument wins.
  setenv("WCHOME", "/srv/bbs", 1);
  EXPECT_EQ(app::ChooseHomeDir(2, withArgument), "C:\\HOST\\");
  EXPECT_EQ(app::ChooseHomeDir(3, afterEndOfOptions), "-bbs/");
  EXPECT_EQ(app::ChooseHomeDir(1, withoutArgument), "/srv/bbs/");
  setenv("WCHOME", "", 1);
  EXPECT_EQ(app::ChooseHomeDir(1, withoutArgument), "");
  unsetenv("WCHOME");
  EXPECT_EQ(app::ChooseHomeDir(1, withoutArgument), "");
}

}  // namespace
