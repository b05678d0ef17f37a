#include "app/home_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

TEST(HomeDir, SeparatorRuleAndLengthLimit) {
  struct Case {
    std::string text, home;
  };
  const Case cases[] = {
      {"C:\\HOST", "C:\\HOST\\"},
      {"C:\\HOST\\", "C:\\HOST\\"},
      {"C:", "C:"},
      {"/srv/bbs", "/srv/bbs/"},
      {"/srv/bbs/", "/srv/bbs/"},
      {"bbs", "bbs/"},
      {"", ""},
      {std::string(66, 'a'), std::string(66, 'a') + "/"},
      {std::string(67, 'a'), std::string(67, 'a')},  // the separator does not fit
      {"/" + std::string(100, 'b'), "/" + std::string(66, 'b')},
  };
  for (const Case& c : cases) EXPECT_EQ(app::HomeDirFrom(c.text), c.home) << c.text;
}

TEST(HomeDir, ArgumentFirstThenWchome) {
  char program[] = "dovetal", argument[] = "C:\\HOST";
  char* withArgument[] = {program, argument, nullptr};
  char* withoutArgument[] = {program, nullptr};
  setenv("WCHOME", "/srv/bbs", 1);
  EXPECT_EQ(app::ChooseHomeDir(2, withArgument), "C:\\HOST\\");
  EXPECT_EQ(app::ChooseHomeDir(1, withoutArgument), "/srv/bbs/");
  setenv("WCHOME", "", 1);
  EXPECT_EQ(app::ChooseHomeDir(1, withoutArgument), "");
  unsetenv("WCHOME");
  EXPECT_EQ(app::ChooseHomeDir(1, withoutArgument), "");
}

}  // namespace
