/*
 * Checks the yes/no prompt with scripted keys, the behaviour of the scripted key source itself,
 * and the formatting of times, dates, numbers and paths. Each key source is a local variable, so
 * it is uninstalled before it goes out of scope.
 */
#include <gtest/gtest.h>

#include "ui/key_source.h"
#include "ui/prompt.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace {

TEST(YesNoPrompt, DefaultsEchoAndOnlyYesOrNoCount) {
  struct Case {
    char defaultAnswer;
    std::vector<ui::Key> keys;
    bool answer;
    std::string shown;
  };
  // A lower-case default is shown and echoed in upper case. With a blank default no brackets
  // appear and Enter is passed over, as are x, Escape and F10 in the other cases.
  const Case cases[] = {
      {'Y', {ui::kKeyEnter}, true, "Delete? [Y] Y"},
      {'n', {ui::kKeyEnter}, false, "Delete? [N] N"},
      {'Y', {'x', ui::kKeyEscape, 'n'}, false, "Delete? [Y] N"},
      {' ', {ui::kKeyEnter, 'y'}, true, "Delete?Y"},
      {'N', {ui::kKeyF10, 'Y'}, true, "Delete? [N] Y"},
  };
  for (const Case& c : cases) {
    ui::InitScreen();
    ui::ScriptedKeys keys;
    keys.keys.assign(c.keys.begin(), c.keys.end());
    ui::InstallKeySource(&keys);
    EXPECT_EQ(ui::AskYesNo("Delete?", 3, 2, 0x4F, c.defaultAnswer), c.answer);
    EXPECT_EQ(ui::RowText(2).substr(2, c.shown.size()), c.shown);
    EXPECT_EQ(ui::CellAt(3, 2).attribute, 0x4F);
    // An empty script shows that the rejected keys were read too, not just the answer.
    EXPECT_TRUE(keys.keys.empty());
    ui::InstallKeySource(nullptr);
  }
}

TEST(ScriptedKeys, GivesEscapeWhenEmptyAndThrowsWhenReadFarPastTheEnd) {
  ui::ScriptedKeys keys;
  keys.keys = {'a'};
  ui::InstallKeySource(&keys);
  EXPECT_EQ(ui::ReadKey(), 'a');
  EXPECT_EQ(ui::ReadKey(), ui::kKeyEscape);
  EXPECT_EQ(keys.shows, 2);
  // Escape is no answer, so the prompt keeps reading past the end of the script; the exception
  // stops what would otherwise be an endless loop.
  EXPECT_THROW(ui::AskYesNo("Sure?", 1, 1, 0x1F, 'Y'), std::runtime_error);
  ui::InstallKeySource(nullptr);
  EXPECT_EQ(ui::ReadKey(), ui::kKeyEscape);
}

TEST(TimePicture, TwelveHourClockWithAmAndPm) {
  struct Case {
    int hour, minute, second;
    const char* text;
  };
  // Hours 0 and 12 both show as 12, and 13 shows as 01.
  const Case cases[] = {
      {0, 0, 0, "12:00:00 am"},  {9, 5, 3, "09:05:03 am"},  {11, 59, 59, "11:59:59 am"},
      {12, 0, 0, "12:00:00 pm"}, {13, 7, 8, "01:07:08 pm"}, {23, 59, 59, "11:59:59 pm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::TimeText({2026, 1, 2, c.hour, c.minute, c.second, 0}), c.text);
  EXPECT_EQ(ui::DateText({2026, 3, 7, 0, 0, 0, 0}), "03/07/2026");
  EXPECT_EQ(ui::DateText({1999, 12, 31, 0, 0, 0, 0}), "12/31/1999");
}

TEST(TextHelpers, PaddingNeverCutsAndBackslashRule) {
  EXPECT_EQ(ui::PadLeft("42", 5), "   42");
  EXPECT_EQ(ui::PadRight("42", 5), "42   ");
  EXPECT_EQ(ui::PadRight("toolong", 3), "toolong");
  EXPECT_EQ(ui::PadLeft("toolong", 3), "toolong");
  EXPECT_EQ(ui::NumberText(-1234567), "-1234567");
  EXPECT_EQ(ui::AddBackslash("C:\\HOST"), "C:\\HOST\\");
  EXPECT_EQ(ui::AddBackslash("C:\\HOST\\"), "C:\\HOST\\");
  // A bare drive gets no backslash, as "C:\" would mean its root and not its current directory.
  EXPECT_EQ(ui::AddBackslash("C:"), "C:");
  EXPECT_EQ(ui::AddBackslash(""), "");
}

}  // namespace
