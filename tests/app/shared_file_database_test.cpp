// A host whose nodes share the file database (MAKEWILD.DAT's multi-user
// byte): the program locks against them as the station DOVETAL_STATION
// names, and refuses a setting that names no station.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/shell.h"
#include "app/station_number.h"
#include "host/action_log.h"
#include "platform/os_file.h"
#include "platform/region_lock.h"
#include "shell_fixture.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "ui/keys.h"

namespace {

// Takes the place of the platform's delay, so waiting between attempts at a held lock costs the
// tests no real time.
inline void NoDelay(int) {}

struct SharedFileDatabaseTest : app_test::ShellTest {
  support::TempDir home;
  void SetUp() override {
    ShellTest::SetUp();
    host::OverrideActionLogDirectory(work.path);
    platform::ReplaceDelay(NoDelay);
    support::WriteHostHome(home.path, {"Uploads", "Games"}, 1);
    support::ShareFileDatabase(home.path);
    support::WriteFileBytes(home.path + "CONFDESC.DAT", support::ConferenceRecord("Main", 1, {1, 2}));
    support::WriteFileBytes(home.path + "SECLEVEL.DAT", support::SecurityLevelRecord("New", 2, {1, 2}, {2}));
    app_test::WriteNodesFileDatabase(home.path);
  }
  void TearDown() override {
    unsetenv(app::kStationVariable);
    platform::ReplaceDelay(nullptr);
    host::OverrideActionLogDirectory({});
    ShellTest::TearDown();
  }
  int Run() {
    return app_test::RunShellOn(home.path);
  }
  std::vector<uint8_t> Dia() { return support::ReadFileBytes(home.path + "ALLFILES.DIA"); }
};

TEST(StationNumberSetting, NamesAStationFromOneTo250) {
  // Leading zeros are accepted, but a sign, a blank or a trailing letter is not. The twenty-digit
  // number is too large for 64 bits and must be refused, not wrapped into the range.
  const std::pair<const char*, int> cases[] = {{"", 1}, {"1", 1}, {"7", 7}, {"250", 250}, {"007", 7},
                                               {"0", -1}, {"251", -1}, {"-3", -1}, {"7x", -1}, {" 7", -1},
                                               {"99999999999999999999", -1}};
  for (const auto& [setting, number] : cases) {
    std::optional<uint16_t> named = app::StationNumberFrom(setting);
    // A refused setting becomes -1, which no uint16_t value can equal.
    EXPECT_EQ(named ? int{*named} : -1, number) << '"' << setting << '"';
  }
}

// Under the single-user kind another station's lock would exclude nothing:
// the open would go ahead while a node writes.
TEST_F(SharedFileDatabaseTest, TheOpenWaitsForANodeThatHoldsTheDatabaseLocked) {
  int node = -1;
  ASSERT_EQ(platform::OsOpen(home.path + "ALLFILES.DIA", false, node), 0);
  // The lock stays in place until OsClose after the run, so no retry of the program can succeed.
  ASSERT_EQ(platform::OsLockRegion(node, 3, 251), 0);  // the node's exclusive lock
  keys.keys = {ui::kKeyEscape};
  EXPECT_EQ(Run(), 0);
  platform::OsClose(node);
  const std::string log = ErrorLog();
  EXPECT_NE(log.find("Unable to lock file \r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Unable to open file database 10355"), std::string::npos) << log;
  EXPECT_NE(log.find("another station holds the database locked"), std::string::npos) << log;
}

TEST_F(SharedFileDatabaseTest, TheProgramIsTheStationDovetalStationNames) {
  setenv(app::kStationVariable, "7", 1);
  keys.keys = {ui::kKeyAltD, ui::kKeyF10};  // area 1 and its record go
  // Called once the script has run out, here at the completion dialog; it supplies one key and
  // then removes itself.
  keys.whenEmpty = [&] {
    keys.keys.push_back('x');
    keys.whenEmpty = nullptr;
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR")) << ErrorLog();
  std::vector<uint8_t> dia = Dia();
  // Four leading bytes and one for each of 250 stations make 254, so station 1 has byte 4 and
  // station 250 byte 253.
  ASSERT_EQ(dia.size(), 254u);
  // The station that made the change has no need to be told of it, so only byte 10, that of
  // station 7, stays 0.
  for (size_t station = 1; station <= 250; ++station)
    if (station == 7)
      EXPECT_EQ(dia[3 + station], 0);
    else
      EXPECT_NE(dia[3 + station], 0) << "station " << station << " was not told of the change";
}

TEST_F(SharedFileDatabaseTest, ASettingThatNamesNoStationIsAFatalErrorBeforeTheDatabaseOpens) {
  for (const char* setting : {"0", "251", "x"}) {
    app::ResetShellState();
    ui::InitScreen();
    // The closing line of the previous setting would otherwise satisfy the search below. The log
    // goes for the same reason, since reports are appended to it.
    console.clear();
    std::remove((work.path + "DOVETAL.ERR").c_str());
    // Taken before the run and compared after it: an unchanged DIA file shows that the refused
    // setting left no trace among the stations.
    const std::vector<uint8_t> dia = Dia();
    setenv(app::kStationVariable, setting, 1);
    keys.keys = {ui::kKeyEscape, ui::kKeyEscape};
    // A fatal report still ends with exit code 0, so only the log and the console tell the failure
    // apart.
    EXPECT_EQ(Run(), 0);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("DOVETAL_STATION must name a station from 1 to 250, not \"" + std::string(setting) + "\""),
              std::string::npos)
        << log;
    EXPECT_NE(console.find("See DOVETAL.ERR for error message!"), std::string::npos) << console;
    EXPECT_EQ(Dia(), dia);
  }
}

}  // namespace
