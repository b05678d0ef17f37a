// A processing run never leaves the host half done: every file the run will
// write is checked before the first write, and a signal that comes in while
// the run lasts is held until it is complete.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/console.h"
#include "app/shell.h"
#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/file_record_add.h"
#include "filedb/file_record_builder.h"
#include "host/action_log.h"
#include "host/host_records.h"
#include "isam/api/database_open.h"
#include "isam/engine.h"
#include "platform/dos_error.h"
#include "platform/failures.h"
#include "shell_fixture.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "ui/keys.h"

namespace {

using support::FilesIn;
using support::ReadFileBytes;
using support::WriteFileBytes;

struct ProcessSafetyTest : app_test::ShellTest {
  support::TempDir home;
  void SetUp() override {
    ShellTest::SetUp();
    host::OverrideActionLogDirectory(work.path);
  }
  void TearDown() override {
    host::OverrideActionLogDirectory({});
    ShellTest::TearDown();
  }
  // A fresh host and a fresh run, for each case of a table.
  void PrepareRun() {
    for (const std::string& dir : {home.path, work.path})
      for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    app::ResetShellState();
    ui::InitScreen();
    console.clear();
    keys.readsPastEnd = 0;
    app_test::WriteProcessingHost(home.path, 2);
    WriteFileDatabase();
  }
  // ALLFILES with a file in each of areas 2 and 3, which the update pass
  // renumbers once area 1 is deleted.
  void WriteFileDatabase() {
    const std::string base = home.path + "ALLFILES";
    isam::IsamInit(0, 0x40000000, 0);
    isam::IsamCreate(base, filedb::kSectionLength, filedb::kFileKeyCount, filedb::kFileKeyTable);
    isam::IsamFile* file = nullptr;
    isam::IsamOpen(file, base, false, false, false, false);
    ASSERT_TRUE(isam::IsamStatus.ok);
    for (uint16_t area : {2, 3})
      ASSERT_NE(filedb::AddFileRecord(file, filedb_test::MakeRecord({"AREA" + std::to_string(area) + ".ZIP", area})), 0);
    isam::IsamClose(file);
    ASSERT_TRUE(isam::IsamStatus.ok);
    isam::IsamExit();
  }
  // The data file is not left marked as being changed: the database opens.
  bool FileDatabaseOpens() {
    isam::IsamInit(0, 0x40000000, 0);
    isam::IsamFile* file = nullptr;
    isam::IsamOpen(file, home.path + "ALLFILES", true, false, false, false);
    const bool opened = isam::IsamStatus.ok;
    if (opened) isam::IsamClose(file);
    isam::IsamExit();
    return opened;
  }
  // Runs the program on `script`, deletes area 1 in the editor and presses
  // F10; `duringEditing` runs while the editor waits for F10.
  int RunDeletingAreaOne(ui::ScriptedKeys& script, const std::function<void()>& duringEditing = {}) {
    ui::InstallKeySource(&script);
    script.keys = {ui::kKeyAltD};
    script.whenEmpty = [&script, duringEditing] {
      if (duringEditing) duringEditing();
      script.keys.push_back(ui::kKeyF10);
      script.whenEmpty = nullptr;  // from here on ESC answers every wait
    };
    return app_test::RunShellOn(home.path);
  }
};

TEST_F(ProcessSafetyTest, AProblemAnyStepWouldMeetIsReportedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::function<void(const std::string& home)> spoil;
    int exitCode;            // the fault number, or 0 for a fatal report
    std::string reportName;  // the file the fatal report names
  } cases[] = {
      {"FILEAREA.DAT gains a partial record during editing",
       [](const std::string& home) {
         std::vector<uint8_t> bytes = ReadFileBytes(home + "FILEAREA.DAT");
         bytes.resize(bytes.size() + 40, 'x');
         WriteFileBytes(home + "FILEAREA.DAT", bytes);
       },
       platform::kFaultPartialRecord, ""},
      {"a read-only CONFDESC.DVT",
       [](const std::string& home) {
         WriteFileBytes(home + "CONFDESC.DVT", {1, 2, 3});
         chmod((home + "CONFDESC.DVT").c_str(), 0444);
       },
       platform::kDosAccessDenied, ""},
      {"a symbolic link in place of CONFDESC.$$$",
       [](const std::string& home) { symlink((home + "elsewhere").c_str(), (home + "CONFDESC.$$$").c_str()); }, 0,
       "CONFDESC.$$$"},
      {"MAKEWILD.DAT is a symbolic link",
       [](const std::string& home) {
         std::filesystem::rename(home + "MAKEWILD.DAT", home + "makewild.real");
         std::filesystem::create_symlink(home + "makewild.real", home + "MAKEWILD.DAT");
       },
       0, "MAKEWILD.DAT"},
      {"NODEINFO.DAT gone", [](const std::string& home) { std::filesystem::remove(home + "NODEINFO.DAT"); }, 0,
       "NODEINFO.DAT"},
      {"SECLEVEL.DAT gone", [](const std::string& home) { std::filesystem::remove(home + "SECLEVEL.DAT"); }, 0,
       "SECLEVEL.DAT"},
      {"SECLEVEL.DAT ends in a partial record",
       [](const std::string& home) {
         std::vector<uint8_t> bytes = ReadFileBytes(home + "SECLEVEL.DAT");
         bytes.push_back(1);
         WriteFileBytes(home + "SECLEVEL.DAT", bytes);
       },
       platform::kFaultPartialRecord, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrepareRun();
    std::map<std::string, std::vector<uint8_t>> before;
    const int exitCode = RunDeletingAreaOne(keys, [&] {
      c.spoil(home.path);
      before = FilesIn(home.path);
    });
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(FilesIn(home.path), before) << "a file was written";  // ALLFILES included
    EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.LOG"));
    if (c.exitCode == 0) {
      EXPECT_NE(ErrorLog().find("\r\nError opening: " + home.path + c.reportName + "\r\n"), std::string::npos)
          << ErrorLog();
    } else {
      EXPECT_NE(console.find("Dovetal ended by fault " + std::to_string(c.exitCode)), std::string::npos) << console;
    }
  }
}

// The signal comes in as soon as the status line says the run has started.
// The child that runs the program reports on standard error what the screen
// showed, and ends by the signal; the parent then checks every file.
struct SignallingKeys : ui::ScriptedKeys {
  int signalNumber = 0;
  bool sent = false;
  void Show() override {
    ScriptedKeys::Show();
    const std::string statusLine = ui::RowText(25);
    if (!sent && statusLine.find("Standby....Processing Changes!") != std::string::npos) {
      sent = true;
      raise(signalNumber);
    }
    if (statusLine.find("received: ending once they are done.") != std::string::npos)
      std::fprintf(stderr, "status line:%s\n", statusLine.c_str());
    if (ui::RowText(11).find("Process is complete!") != std::string::npos) _exit(3);  // no dialog once held
  }
};

TEST_F(ProcessSafetyTest, ASignalDuringTheRunIsHeldUntilEveryFileIsWritten) {
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    PrepareRun();
    const std::vector<uint8_t> fileAreas = ReadFileBytes(home.path + "FILEAREA.DAT");
    auto run = [&] {
      SignallingKeys signalling;
      signalling.signalNumber = signalNumber;
      app::CaptureConsole(nullptr);
      dup2(STDERR_FILENO, STDOUT_FILENO);  // the closing lines where the death test reads them
      RunDeletingAreaOne(signalling);
      _exit(4);  // not reached: the held signal ends the program
    };
    const std::string name = signalNumber == SIGTERM ? "SIGTERM" : signalNumber == SIGHUP ? "SIGHUP" : "SIGINT";
    EXPECT_EXIT(run(), ::testing::KilledBySignal(signalNumber),
                "status line: Standby....Processing Changes!  " + name +
                    " received: ending once they are done.[^\n]*\n(.|\n)*Thanks for using Dovetal v1.07!\nDovetal "
                    "ended by " +
                    name + ", which came while the changes were processed.");
    // Every host file is in the new numbering: area 1 is gone.
    EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DAT"),
              std::vector<uint8_t>(fileAreas.begin() + host::kFileAreaRecordSize, fileAreas.end()));
    EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DVT"), fileAreas);
    EXPECT_EQ(support::AreasInSet(ReadFileBytes(home.path + "CONFDESC.DAT"), 53), (std::vector<int>{2}));
    EXPECT_EQ(support::AreasInSet(ReadFileBytes(home.path + "SECLEVEL.DAT"), 157), (std::vector<int>{1}));
    EXPECT_EQ(ReadFileBytes(home.path + "MAKEWILD.DAT")[host::kMakewildAreaCountOffset], 2);
    EXPECT_TRUE(support::PathExists(work.path + "DOVETAL.LOG"));
    EXPECT_TRUE(FileDatabaseOpens()) << "ALLFILES left marked as being changed";
  }
}

}  // namespace
