#pragma once
// A host with three file areas, a conference, a security level and two file
// records in ALLFILES, and the program started on it as often as a test
// likes: the fixture of the tests of processing runs, their undo and the
// restore after a run that did not finish.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/shell.h"
#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/file_record_add.h"
#include "filedb/file_record_builder.h"
#include "host/action_log.h"
#include "isam/api/database_open.h"
#include "isam/engine.h"
#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/os_directory.h"
#include "shell_fixture.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "ui/keys.h"

namespace app_test {

using Files = std::map<std::string, std::vector<uint8_t>>;

struct UndoRunTest : ShellTest {
  support::TempDir parent;             // holds the home directory alone
  support::TempDir home{parent.path};
  Files before;  // the home directory before the first run

  void SetUp() override {
    ShellTest::SetUp();
    host::OverrideActionLogDirectory(work.path);
    WriteProcessingHost(home.path, 2);
    AddFileRecords({"AREA2.ZIP", "AREA3.ZIP"}, {2, 3});
    before = support::HostFilesIn(home.path);
  }
  void TearDown() override {
    platform::DisarmFileFault();
    platform::SetFreeSpaceForTesting(std::nullopt);
    host::OverrideActionLogDirectory({});
    ShellTest::TearDown();
  }
  // Records added through the engine, as a node would add them.
  void AddFileRecords(const std::vector<std::string>& names, const std::vector<uint16_t>& areas) {
    const std::string base = home.path + "ALLFILES";
    isam::IsamInit(0, 0x40000000, 0);
    if (!support::PathExists(base + ".DAT"))
      isam::IsamCreate(base, filedb::kSectionLength, filedb::kFileKeyCount, filedb::kFileKeyTable);
    isam::IsamFile* file = nullptr;
    isam::IsamOpen(file, base, false, false, false, false);
    ASSERT_TRUE(isam::IsamStatus.ok);
    for (size_t i = 0; i < names.size(); ++i)
      ASSERT_NE(filedb::AddFileRecord(file, filedb_test::MakeRecord({names[i], areas[i]})), 0);
    isam::IsamClose(file);
    ASSERT_TRUE(isam::IsamStatus.ok);
    isam::IsamExit();
  }
  void MakeShared() {
    support::WriteFileBytes(home.path + "MAKEWILD.DAT", support::MakewildRecord({home.path, home.path, 1, 0, 3}));
    before = support::HostFilesIn(home.path);
  }
  // One start of the program on `script` with `arguments` after its name.
  int Run(std::vector<ui::Key> script, const std::vector<std::string>& arguments) {
    app::ResetShellState();
    ui::InitScreen();
    console.clear();
    keys.keys.assign(script.begin(), script.end());
    std::vector<std::string> words = {"dovetal"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return app::RunShell(static_cast<int>(words.size()), argv.data());
  }
  // Deletes area 1 (areas 2 and 3 move down) and processes; the last key
  // answers the completion dialog.
  int Process() { return Run({ui::kKeyAltD, ui::kKeyF10, 'x'}, {home.path}); }
  // The screen each time the program waits for a key once the script is
  // used up; the waits are answered with `answers` in turn, and with ESC
  // after them.
  std::vector<std::string> screens;
  void AnswerInTurn(std::vector<ui::Key> answers) {
    screens.clear();
    keys.whenEmpty = [this, answers, next = size_t{0}]() mutable {
      std::string screen;
      for (int row = 1; row <= ui::kScreenRows; ++row) screen += ui::RowText(row) + "\n";
      screens.push_back(screen);
      if (next < answers.size())
        keys.keys.push_back(answers[next++]);
      else
        keys.whenEmpty = nullptr;
    };
  }
  std::string Screen(size_t n) { return n < screens.size() ? screens[n] : "(no wait " + std::to_string(n) + ")"; }
  std::string RecordText() { return support::ReadFileText(home.path + "DOVETAL.RUN/RUN.TXT"); }
  // The record as a run stopped at another point would have left it.
  void EditRecord(const std::string& from, const std::string& to) {
    std::string text = RecordText();
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    support::WriteFileBytes(home.path + "DOVETAL.RUN/RUN.TXT", std::vector<uint8_t>(text.begin(), text.end()));
  }
  // The record as a run stopped in its file database pass leaves it: the
  // state after the run ("file ROLE BEFORE MODE OWNER GROUP AFTER PATH") of
  // ALLFILES' files is not known.
  void ForgetWhatThePassLeft() {
    std::string text = RecordText(), edited;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      std::string line = text.substr(start, end - start + 1);
      if (line.starts_with("file data ") || line.starts_with("file dialog ")) {
        size_t field = 0;
        for (int blanks = 0; blanks < 6; ++blanks) field = line.find(' ', field) + 1;
        line.replace(field, line.find(' ', field) - field, "?");
      }
      edited += line;
    }
    support::WriteFileBytes(home.path + "DOVETAL.RUN/RUN.TXT", std::vector<uint8_t>(edited.begin(), edited.end()));
  }
  // The home directory as it was before the first run, and no run directory.
  void ResetHost() {
    std::filesystem::remove_all(home.path + "DOVETAL.RUN");
    for (const auto& entry : std::filesystem::directory_iterator(home.path)) std::filesystem::remove_all(entry.path());
    for (const auto& [file, bytes] : before) support::WriteFileBytes(home.path + file, bytes);
  }
  std::string LogText() { return support::ReadFileText(work.path + "DOVETAL.LOG"); }
  // A run that stops with a run-time fault while it writes FILEAREA.$$$,
  // after the file database pass: the record says it did not finish.
  void ProcessUntilAFault() {
    platform::ArmFileFault(5, platform::kDosGeneralFailure, "FILEAREA.$$$");
    EXPECT_EQ(Run({ui::kKeyAltD, ui::kKeyF10, 'x'}, {home.path}), platform::kDosGeneralFailure) << console;
    ASSERT_TRUE(platform::FileFaultFired());
    platform::DisarmFileFault();
    ASSERT_NE(RecordText().find("state running"), std::string::npos);
    ASSERT_NE(support::HostFilesIn(home.path), before);
  }
};

}  // namespace app_test
