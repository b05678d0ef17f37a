// Quitting writes nothing, and ALLFILES is made only when processing starts:
// after F10 asked, naming the directory, and never over what is left of a
// database (its index or DIA file alone, a link where its data file should
// be). Files outside the home directory are written only after F10 asked,
// naming them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/shell.h"
#include "filedb/file_database.h"
#include "host/action_log.h"
#include "host/host_records.h"
#include "platform/clock.h"
#include "shell_fixture.h"
#include "support/file_times.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "ui/keys.h"

namespace {

using support::EntryState;
using support::PathExists;

void NoDelay(int) {}

struct Mode {
  const char* what;
  uint8_t multiUser;
  uint8_t journalMode;
};
constexpr Mode kSingleUser{"single-user", 0, 0};
constexpr Mode kSharedJournal{"shared, journal", 1, 2};

// Keeps every screen shown, so a test can see what a window said.
struct ScreenKeepingKeys : ui::ScriptedKeys {
  std::string screens;
  void Show() override {
    ScriptedKeys::Show();
    for (int row = 1; row <= 25; ++row) screens += ui::RowText(row) + "\n";
  }
};

struct QuitAndCreateTest : app_test::ShellTest {
  support::TempDir home;
  std::string files;  // the database directory, apart from the home directory

  void SetUp() override {
    ShellTest::SetUp();
    host::OverrideActionLogDirectory(work.path);
    platform::ReplaceDelay(NoDelay);
    files = home.path + "files/";
  }
  void TearDown() override {
    platform::ReplaceDelay(nullptr);
    host::OverrideActionLogDirectory({});
    ShellTest::TearDown();
  }
  // A host of two areas with its database directory in files/, no ALLFILES,
  // on which Dovetal has been started before.
  void PrepareHost(const Mode& mode) {
    for (const std::string& dir : {home.path, work.path})
      for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    support::WriteHostHome(home.path, {"Uploads", "Games"}, 1);
    support::WriteFileBytes(home.path + "MAKEWILD.DAT",
                            support::MakewildRecord({files, home.path, mode.multiUser, mode.journalMode, 2}));
    support::WriteFileBytes(home.path + "CONFDESC.DAT", support::ConferenceRecord("Main", 1, {1, 2}));
    support::WriteFileBytes(home.path + "SECLEVEL.DAT", support::SecurityLevelRecord("New", 2, {1, 2}, {2}));
    std::filesystem::create_directory(files);
    // The empty lock file the very first start on a host makes, and every
    // later start leaves as it is.
    support::WriteFileBytes(home.path + "DOVETAL.LCK", {});
  }
  // Every entry of the home and database directories, each time put back
  // far in the past first, so that any write shows.
  std::map<std::string, EntryState> Backdated() {
    if (PathExists(files)) support::BackdateEntriesIn(files);
    support::BackdateEntriesIn(home.path);
    return Entries();
  }
  std::map<std::string, EntryState> Entries() {
    std::map<std::string, EntryState> entries = support::EntryStatesIn(home.path);
    if (PathExists(files))
      for (auto& [name, state] : support::EntryStatesIn(files)) entries["files/" + name] = state;
    return entries;
  }
  // Runs the program on `keys`; `duringEditing` runs once the editor waits
  // for its first key.
  int Run(ui::ScriptedKeys& script, const std::vector<ui::Key>& keys, const std::function<void()>& duringEditing = {}) {
    app::ResetShellState();
    ui::InitScreen();
    console.clear();
    ui::InstallKeySource(&script);
    script.keys.assign(keys.begin(), keys.end());
    script.whenEmpty = nullptr;
    if (duringEditing) {
      script.keys.clear();
      script.whenEmpty = [&script, keys, duringEditing] {
        duringEditing();
        script.keys.assign(keys.begin(), keys.end());
        script.whenEmpty = nullptr;
      };
    }
    return app_test::RunShellOn(home.path);
  }
};

TEST_F(QuitAndCreateTest, QuittingOrF10WithoutChangesKeepsEveryByteAndModificationTime) {
  const Mode modes[] = {kSingleUser, {"single-user, journal", 0, 2}, {"shared", 1, 0}, kSharedJournal};
  const struct {
    const char* what;
    std::vector<ui::Key> script;
    const char* closing;
  } ends[] = {
      {"ESC at once", {ui::kKeyEscape}, "Thanks for using Dovetal v1.07!\n"},
      {"F10 with an area only tagged", {ui::kKeySpace, ui::kKeyF10},
       "Nothing to process: no area was moved, deleted or cleared.\nThanks for using Dovetal v1.07!\n"},
  };
  for (const Mode& mode : modes) {
    for (const auto& [end, script, closing] : ends) {
      SCOPED_TRACE(std::string(mode.what) + ", " + end);
      PrepareHost(mode);
      app_test::WriteNodesFileDatabase(home.path);
      const auto before = Backdated();
      EXPECT_EQ(Run(keys, script), 0);
      EXPECT_EQ(Entries(), before);
      EXPECT_EQ(console, closing);
      EXPECT_FALSE(PathExists(work.path + "DOVETAL.ERR")) << ErrorLog();
    }
  }
}

TEST_F(QuitAndCreateTest, AHostWithoutAllfilesGetsItOnlyWhenF10IsAnsweredYes) {
  for (const Mode& mode : {kSingleUser, kSharedJournal}) {
    SCOPED_TRACE(mode.what);
    PrepareHost(mode);
    const auto before = Backdated();
    EXPECT_EQ(Run(keys, {ui::kKeyEscape}), 0);
    EXPECT_EQ(Entries(), before) << "quitting left something behind";

    // Area 1 deleted, the preview, F10 answered N, then quit.
    ScreenKeepingKeys screens;
    EXPECT_EQ(Run(screens, {ui::kKeyAltD, ui::kKeyF2, ui::kKeyEscape, ui::kKeyF10, 'n', ui::kKeyEscape, 'y'}), 0);
    EXPECT_EQ(Entries(), before) << "N created something";
    EXPECT_NE(screens.screens.find("!! not there: F10 asks, then creates it empty"), std::string::npos);
    EXPECT_NE(screens.screens.find("ALLFILES is not in the database directory"), std::string::npos);
    EXPECT_NE(screens.screens.find(files), std::string::npos) << "the question names the directory";
    EXPECT_NE(screens.screens.find("Create an empty file database there (Y/N) [N]"), std::string::npos);
    EXPECT_FALSE(PathExists(work.path + "DOVETAL.ERR")) << ErrorLog();

    // Y: the empty database is made and the run goes through.
    EXPECT_EQ(Run(keys, {ui::kKeyAltD, ui::kKeyF10, 'y', ui::kKeySpace}), 0);
    EXPECT_FALSE(PathExists(work.path + "DOVETAL.ERR")) << ErrorLog();
    EXPECT_EQ(support::ReadFileBytes(files + "ALLFILES.DAT").size(), size_t{filedb::kSectionLength});
    EXPECT_TRUE(PathExists(files + "ALLFILES.IX"));
    EXPECT_EQ(support::ReadFileBytes(home.path + "FILEAREA.DAT").size(), size_t{host::kFileAreaRecordSize});
    EXPECT_TRUE(PathExists(work.path + "DOVETAL.LOG"));
  }
}

TEST_F(QuitAndCreateTest, ADatabaseInPartsIsRefusedAndNothingIsWritten) {
  const std::string lonePart = "ALLFILES.DAT is missing but ALLFILES.IX is there: the file database is not created over it";
  struct Case {
    const char* what;
    std::function<void(const std::string& files, const std::string& elsewhere)> plant;
    std::string message;
    bool whileEditing;  // planted after start-up found nothing, before F10 is answered Y
  } cases[] = {
      {"a lone ALLFILES.IX", [](const std::string& f, const std::string&) { support::WriteFileBytes(f + "ALLFILES.IX", {7}); },
       lonePart, false},
      {"a lone allfiles.ix, in lower case",
       [](const std::string& f, const std::string&) { support::WriteFileBytes(f + "allfiles.ix", {7}); }, lonePart, false},
      {"a lone ALLFILES.DIA",
       [](const std::string& f, const std::string&) { support::WriteFileBytes(f + "ALLFILES.DIA", {0}); },
       "ALLFILES.DAT is missing but ALLFILES.DIA is there: the file database is not created over it", false},
      {"ALLFILES.IX, a link to a file elsewhere",
       [](const std::string& f, const std::string& e) { ASSERT_EQ(symlink((e + "target").c_str(), (f + "ALLFILES.IX").c_str()), 0); },
       lonePart, false},
      {"ALLFILES.DAT, a link that leads nowhere",
       [](const std::string& f, const std::string& e) { ASSERT_EQ(symlink((e + "absent").c_str(), (f + "ALLFILES.DAT").c_str()), 0); },
       "ALLFILES.DAT is there but is not a file: the file database is not created over it", false},
      {"no database directory (a wrong one in MAKEWILD.DAT)",
       [](const std::string& f, const std::string&) { std::filesystem::remove(f); }, "Unable to open file database 9900",
       false},
      {"ALLFILES.IX, a link to a file elsewhere, made while editing",
       [](const std::string& f, const std::string& e) { ASSERT_EQ(symlink((e + "target").c_str(), (f + "ALLFILES.IX").c_str()), 0); },
       lonePart, true},
  };
  support::TempDir elsewhere;
  const std::vector<uint8_t> target = support::FillerBytes(7414, 3);
  for (const Mode& mode : {kSingleUser, kSharedJournal}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode.what) + ": " + c.what);
      PrepareHost(mode);
      support::WriteFileBytes(elsewhere.path + "target", target);
      std::map<std::string, EntryState> before;
      auto plant = [&] {
        c.plant(files, elsewhere.path);
        before = Backdated();
      };
      if (c.whileEditing) {
        EXPECT_EQ(Run(keys, {ui::kKeyAltD, ui::kKeyF10, 'y'}, plant), 0);
      } else {
        plant();
        EXPECT_EQ(Run(keys, {ui::kKeyAltD, ui::kKeyF10, 'y'}), 0);
      }
      EXPECT_NE(ErrorLog().find("\r\n" + c.message + "\r\n"), std::string::npos) << ErrorLog();
      EXPECT_NE(console.find("See DOVETAL.ERR for error message!"), std::string::npos) << console;
      EXPECT_EQ(Entries(), before);
      EXPECT_EQ(support::ReadFileBytes(elsewhere.path + "target"), target);
      EXPECT_FALSE(PathExists(elsewhere.path + "absent"));
      EXPECT_FALSE(PathExists(work.path + "DOVETAL.LOG"));
    }
  }
}

TEST_F(QuitAndCreateTest, FilesOutsideTheHomeAreWrittenOnlyWhenF10IsAnsweredYes) {
  // A copy of a host whose MAKEWILD.DAT still names the live host's database
  // and NODEINFO.DAT directory.
  support::TempDir live;
  auto prepare = [&](bool withDatabase) {
    PrepareHost(kSingleUser);
    for (const auto& entry : std::filesystem::directory_iterator(live.path)) std::filesystem::remove_all(entry.path());
    support::WriteFileBytes(home.path + "MAKEWILD.DAT", support::MakewildRecord({live.path, live.path, 0, 0, 2}));
    std::filesystem::rename(home.path + "NODEINFO.DAT", live.path + "NODEINFO.DAT");
    if (withDatabase) app_test::WriteNodesFileDatabase(home.path);
  };
  auto entries = [&] {
    std::map<std::string, EntryState> all = Entries();
    for (auto& [name, state] : support::EntryStatesIn(live.path)) all["live/" + name] = state;
    return all;
  };
  auto backdated = [&] {
    support::BackdateEntriesIn(live.path);
    Backdated();
    return entries();
  };

  prepare(true);
  auto before = backdated();
  ScreenKeepingKeys screens;
  EXPECT_EQ(Run(screens, {ui::kKeyAltD, ui::kKeyF10, 'n', ui::kKeyEscape, 'y'}), 0);
  EXPECT_EQ(entries(), before) << "N wrote something";
  for (const char* name : {"ALLFILES.DAT", "ALLFILES.IX", "ALLFILES.DIA", "NODEINFO.DAT"})
    EXPECT_NE(screens.screens.find(live.path + name), std::string::npos) << name;
  EXPECT_NE(screens.screens.find("Process and write these files (Y/N) [N]"), std::string::npos);
  EXPECT_EQ(console, "Thanks for using Dovetal v1.07!\n");

  // Y: the run goes through and changes the live host's files.
  EXPECT_EQ(Run(keys, {ui::kKeyAltD, ui::kKeyF10, 'y', ui::kKeySpace}), 0);
  EXPECT_FALSE(PathExists(work.path + "DOVETAL.ERR")) << ErrorLog();
  EXPECT_NE(console.find("Processed: 1 area deleted"), std::string::npos) << console;
  EXPECT_EQ(support::ReadFileBytes(home.path + "FILEAREA.DAT").size(), size_t{host::kFileAreaRecordSize});
  auto after = entries();
  EXPECT_NE(after["live/ALLFILES.DAT"], before["live/ALLFILES.DAT"]);
  EXPECT_NE(after["live/NODEINFO.DAT"], before["live/NODEINFO.DAT"]);

  // No ALLFILES there: where comes first, then whether to create it; N to
  // either writes nothing.
  for (const std::vector<ui::Key>& answers :
       {std::vector<ui::Key>{'n', ui::kKeyEscape, 'y'}, std::vector<ui::Key>{'y', 'n', ui::kKeyEscape, 'y'}}) {
    prepare(false);
    before = backdated();
    ScreenKeepingKeys asked;
    std::vector<ui::Key> script{ui::kKeyAltD, ui::kKeyF10};
    script.insert(script.end(), answers.begin(), answers.end());
    EXPECT_EQ(Run(asked, script), 0);
    EXPECT_EQ(entries(), before);
    const size_t write = asked.screens.find(" Write Request "), create = asked.screens.find(" Create Request ");
    ASSERT_NE(write, std::string::npos);
    EXPECT_EQ(create == std::string::npos, answers[0] == 'n');
    if (create != std::string::npos) {
      EXPECT_LT(write, create);
    }
  }
}

}  // namespace
