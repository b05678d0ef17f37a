// Nobody but the user running Dovetal steers a restore or an undo: a run
// directory or record planted or changed by another user is refused with
// nothing changed, a run directory swapped for a link while it is removed
// deletes nothing elsewhere, and a restore puts back only the host it was
// started on, however its home directory is spelled and wherever it is
// started from. The planted cases run as root and as an unprivileged user.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/unprivileged.h"
#include "runs/run_directory.h"
#include "undo_run_fixture.h"

namespace {

using app_test::Files;
using support::HostFilesIn;
using support::ReadFileBytes;
using support::WriteFileBytes;

constexpr char kNotOwn[] = "The run directory is not Dovetal's own and will not be used: ";
constexpr char kRecordNotUsed[] = "Run record not used, nothing was put back: ";

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void GiveTo(const std::string& path, uid_t user, gid_t group) {
  ASSERT_EQ(lchown(path.c_str(), user, group), 0) << path;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
    ASSERT_EQ(lchown(entry.path().c_str(), user, group), 0) << entry.path();
}

struct RestoreTrustTest : app_test::UndoRunTest {
  support::TempDir elsewhere;  // another user's files, which no restore may touch

  void SetUp() override {
    UndoRunTest::SetUp();
    for (const char* name : {"passwd", "shadow", "SECLEVEL.DAT", "RUN.TXT", "01-ALLFILES.DAT", "02-ALLFILES.IX"})
      WriteFileBytes(elsewhere.path + name, Bytes(std::string("someone else's ") + name));
    ASSERT_EQ(chmod(elsewhere.path.c_str(), 0755), 0);
  }
  std::string RunDirectory() { return home.path + "DOVETAL.RUN"; }
  std::string RecordPath() { return RunDirectory() + "/RUN.TXT"; }
  // Sets field `field` (from 0, the keyword first) of the record's file line
  // whose path ends in `/name`.
  void EditFileLine(const std::string& name, size_t field, const std::string& value) {
    std::string text = RecordText();
    const size_t end = text.find("/" + name + "\r\n");
    ASSERT_NE(end, std::string::npos) << text;
    size_t start = text.rfind("\r\nfile ", end) + 2;
    for (size_t i = 0; i < field; ++i) start = text.find(' ', start) + 1;
    text.replace(start, text.find(' ', start) - start, value);
    WriteFileBytes(RecordPath(), Bytes(text));
  }
  // `user` is the one the program runs as; it owns the host and the work
  // directory.
  void GiveEverythingTo(uid_t user, gid_t group) {
    GiveTo(parent.path, user, group);
    GiveTo(work.path, user, group);
  }
};

// A run directory or record as another user could leave it; `otherUser` is
// a user that is not the one running the program.
struct Planted {
  const char* what;
  std::function<void(RestoreTrustTest&, uid_t otherUser)> plant;
  std::string report;  // what DOVETAL.ERR says, up to the path
  bool needsOtherUser = false;
};

std::vector<Planted> PlantedRecords() {
  return {
      {"DOVETAL.RUN of another user",
       [](RestoreTrustTest& t, uid_t other) { ASSERT_EQ(lchown(t.RunDirectory().c_str(), other, static_cast<gid_t>(-1)), 0); }, kNotOwn,
       true},
      {"RUN.TXT of another user",
       [](RestoreTrustTest& t, uid_t other) { ASSERT_EQ(lchown(t.RecordPath().c_str(), other, static_cast<gid_t>(-1)), 0); }, kNotOwn,
       true},
      {"DOVETAL.RUN its group may write",
       [](RestoreTrustTest& t, uid_t) { ASSERT_EQ(chmod(t.RunDirectory().c_str(), 0770), 0); }, kNotOwn},
      {"DOVETAL.RUN anyone may write",
       [](RestoreTrustTest& t, uid_t) { ASSERT_EQ(chmod(t.RunDirectory().c_str(), 0777), 0); }, kNotOwn},
      {"RUN.TXT its group may write",
       [](RestoreTrustTest& t, uid_t) { ASSERT_EQ(chmod(t.RecordPath().c_str(), 0620), 0); }, kNotOwn},
      {"RUN.TXT anyone may write",
       [](RestoreTrustTest& t, uid_t) { ASSERT_EQ(chmod(t.RecordPath().c_str(), 0602), 0); }, kNotOwn},
      {"DOVETAL.RUN a symbolic link to a run directory",
       [](RestoreTrustTest& t, uid_t) {
         ASSERT_EQ(rename(t.RunDirectory().c_str(), (t.home.path + "RUN.REAL").c_str()), 0);
         ASSERT_EQ(symlink("RUN.REAL", t.RunDirectory().c_str()), 0);
       },
       kNotOwn},
      {"RUN.TXT a symbolic link to a record",
       [](RestoreTrustTest& t, uid_t) {
         ASSERT_EQ(rename(t.RecordPath().c_str(), (t.RunDirectory() + "/REAL.TXT").c_str()), 0);
         ASSERT_EQ(symlink("REAL.TXT", t.RecordPath().c_str()), 0);
       },
       kNotOwn},
      {"RUN.TXT with a second link",
       [](RestoreTrustTest& t, uid_t) { ASSERT_EQ(link(t.RecordPath().c_str(), (t.home.path + "RUN.LNK").c_str()), 0); },
       kNotOwn},
      {"a host file outside the host",
       [](RestoreTrustTest& t, uid_t) { t.EditRecord(t.home.path + "SECLEVEL.DAT", t.elsewhere.path + "SECLEVEL.DAT"); },
       kRecordNotUsed},
      {"a relative path, as an earlier Dovetal wrote",
       [](RestoreTrustTest& t, uid_t) { t.EditRecord(t.home.path + "FILEAREA.DAT", "./FILEAREA.DAT"); }, kRecordNotUsed},
      {"a mode with the set-user-id bit",
       [](RestoreTrustTest& t, uid_t) { t.EditFileLine("FILEAREA.DAT", 3, "4755"); }, kRecordNotUsed},
      {"a mode above 0777", [](RestoreTrustTest& t, uid_t) { t.EditFileLine("SECLEVEL.DAT", 3, "1777"); },
       kRecordNotUsed},
      {"an action log elsewhere",
       [](RestoreTrustTest& t, uid_t) { t.EditRecord(t.work.path + "DOVETAL.LOG", t.elsewhere.path + "passwd"); },
       kRecordNotUsed},
  };
}

// Each planted record, for a run that did not finish (the start-up offers to
// put it back) and for one that did (--undo), answered Y: refused, with every
// file of the host, of the run directory and elsewhere as it was. The
// program runs as `user` (the test's own when it is not root); the record is
// planted by the test's user.
void RefuseEveryPlantedRecord(RestoreTrustTest& t, bool unprivileged) {
  const uid_t runner = unprivileged ? support::kUnprivilegedUser : geteuid();
  const gid_t runnerGroup = unprivileged ? support::kUnprivilegedGroup : getegid();
  const uid_t other = runner == 0 ? support::kUnprivilegedUser : 0;
  auto asRunner = [&](const std::function<void()>& body) {
    if (unprivileged) {
      EXPECT_EQ(support::RunUnprivileged(body), 0);
    } else {
      body();
    }
  };
  const Files elsewhereBefore = HostFilesIn(t.elsewhere.path);
  for (const Planted& planted : PlantedRecords()) {
    if (planted.needsOtherUser && !support::RunningAsRoot()) continue;  // no other user to give it to
    for (const bool finished : {false, true}) {
      SCOPED_TRACE(std::string(planted.what) + (finished ? ", finished run" : ", unfinished run") +
                   (unprivileged ? ", unprivileged" : ""));
      t.ResetHost();
      std::filesystem::remove(t.work.path + "DOVETAL.ERR");
      if (unprivileged) t.GiveEverythingTo(runner, runnerGroup);
      asRunner([&] {
        ASSERT_EQ(t.Process(), 0) << t.console;
        if (!finished) t.EditRecord("state finished", "state running");
      });
      planted.plant(t, other);
      const Files host = HostFilesIn(t.home.path);
      const Files run = HostFilesIn(t.RunDirectory() + "/");
      const std::vector<uint8_t> record = ReadFileBytes(t.RecordPath());
      asRunner([&] {
        const std::vector<std::string> arguments =
            finished ? std::vector<std::string>{"--undo", t.home.path} : std::vector<std::string>{t.home.path};
        EXPECT_EQ(t.Run({'y', 'y', 'y'}, arguments), 0);
        EXPECT_NE(t.ErrorLog().find("\r\n" + planted.report), std::string::npos) << t.ErrorLog();
        EXPECT_EQ(t.console.find("Put back"), std::string::npos) << t.console;
      });
      EXPECT_EQ(HostFilesIn(t.home.path), host);
      EXPECT_EQ(HostFilesIn(t.RunDirectory() + "/"), run);
      EXPECT_EQ(ReadFileBytes(t.RecordPath()), record);
      EXPECT_EQ(HostFilesIn(t.elsewhere.path), elsewhereBefore);
      std::filesystem::remove_all(t.home.path + "RUN.REAL");
    }
  }
}

TEST_F(RestoreTrustTest, APlantedRunRecordIsRefusedWithNothingChanged) { RefuseEveryPlantedRecord(*this, false); }

TEST_F(RestoreTrustTest, APlantedRunRecordIsRefusedWithNothingChangedUnprivileged) {
  if (!support::RunningAsRoot()) GTEST_SKIP() << "needs root to run as another user";
  RefuseEveryPlantedRecord(*this, true);
}

// What the refusal says names the path it is about.
TEST_F(RestoreTrustTest, TheRefusalNamesWhatIsWrong) {
  ASSERT_EQ(Process(), 0);
  EditRecord(home.path + "SECLEVEL.DAT", elsewhere.path + "shadow");
  EXPECT_EQ(Run({'y'}, {"--undo", home.path}), 0);
  EXPECT_NE(ErrorLog().find(kRecordNotUsed + RecordPath() + "\r\nReason: it names " + elsewhere.path +
                            "shadow, which is not a file a run of this host changes\r\n"),
            std::string::npos)
      << ErrorLog();

  ResetHost();
  ASSERT_EQ(Process(), 0);
  ASSERT_EQ(chmod(RunDirectory().c_str(), 0755), 0);
  EXPECT_EQ(Run({'y'}, {home.path}), 0);
  EXPECT_NE(ErrorLog().find(std::string(kNotOwn) + RunDirectory() +
                            "/\r\nReason: others may use it (mode 0755); remove it by hand\r\n"),
            std::string::npos)
      << ErrorLog();
}

// Beside the host files, another user leaves something that is not a plain
// file where the restore creates NAME.RESTORE or removes a file the run
// made: nothing is put back, the record is as it was, and what a link
// points to is untouched. (A file the run made that is changed since the run
// refuses an undo before this: only a restore after an unfinished run
// removes one that is not as the run left it.)
TEST_F(RestoreTrustTest, SomethingOtherThanAPlainFileInTheRestoresWayPutsNothingBack) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string path;
    bool alsoUndo;
  } cases[] = {
      {"a symbolic link as ALLFILES.DAT.RESTORE",
       [&] { ASSERT_EQ(symlink((elsewhere.path + "passwd").c_str(), (home.path + "ALLFILES.DAT.RESTORE").c_str()), 0); },
       home.path + "ALLFILES.DAT.RESTORE", true},
      {"a directory as ALLFILES.IX.RESTORE",
       [&] { ASSERT_EQ(mkdir((home.path + "ALLFILES.IX.RESTORE").c_str(), 0700), 0); },
       home.path + "ALLFILES.IX.RESTORE", true},
      {"a symbolic link in place of the FILEAREA.$$$ the run made",
       [&] {
         ASSERT_EQ(unlink((home.path + "FILEAREA.$$$").c_str()), 0);
         ASSERT_EQ(symlink((elsewhere.path + "shadow").c_str(), (home.path + "FILEAREA.$$$").c_str()), 0);
       },
       home.path + "FILEAREA.$$$", false},
  };
  const Files elsewhereBefore = HostFilesIn(elsewhere.path);
  for (const Case& c : cases) {
    for (const bool undo : {false, true}) {
      if (undo && !c.alsoUndo) continue;
      SCOPED_TRACE(std::string(c.what) + (undo ? ", undo" : ""));
      ResetHost();
      std::filesystem::remove(work.path + "DOVETAL.ERR");
      if (undo) {
        ASSERT_EQ(Process(), 0);
      } else {
        ProcessUntilAFault();
      }
      c.plant();
      const Files host = HostFilesIn(home.path);
      const std::string record = RecordText();
      const std::vector<std::string> arguments =
          undo ? std::vector<std::string>{"--undo", home.path} : std::vector<std::string>{home.path};
      EXPECT_EQ(Run({'y', 'y'}, arguments), 0);
      EXPECT_NE(ErrorLog().find("\r\nNothing was put back: " + c.path + " is in the way\r\n"), std::string::npos)
          << ErrorLog();
      EXPECT_EQ(HostFilesIn(home.path), host);
      EXPECT_EQ(RecordText(), record);
      EXPECT_EQ(HostFilesIn(elsewhere.path), elsewhereBefore);
    }
  }
}

// Between the listing of the run directory and the first removal, another
// user renames it aside and puts a symbolic link to a directory of files of
// the same names in its place: the removal goes on in the directory it
// listed, nothing elsewhere is removed, and the link is left and reported.
TEST_F(RestoreTrustTest, ARunDirectorySwappedForALinkWhileItIsRemovedDeletesNothingElsewhere) {
  struct Case {
    const char* what;
    std::vector<ui::Key> keys;
    std::vector<std::string> arguments;
    bool hostPutBack;
  } cases[] = {
      {"the removal after an undo", {'y', 'y'}, {"--undo", home.path}, true},
      {"the removal of the last run's copies before a new run", {ui::kKeyAltD, ui::kKeyF10, 'y'}, {home.path}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetHost();
    ASSERT_EQ(Process(), 0);
    const Files processed = HostFilesIn(home.path);
    const Files elsewhereBefore = HostFilesIn(elsewhere.path);
    const std::string aside = home.path + "ASIDE";
    runs::SetBeforeRunDirectoryRemovalForTesting([&] {
      ASSERT_EQ(rename(RunDirectory().c_str(), aside.c_str()), 0);
      ASSERT_EQ(symlink(elsewhere.path.c_str(), RunDirectory().c_str()), 0);
    });
    EXPECT_EQ(Run(c.keys, c.arguments), 0);
    runs::SetBeforeRunDirectoryRemovalForTesting(nullptr);
    EXPECT_EQ(HostFilesIn(elsewhere.path), elsewhereBefore);
    EXPECT_TRUE(std::filesystem::is_symlink(RunDirectory()));
    EXPECT_TRUE(std::filesystem::is_empty(aside));  // the directory it listed was emptied
    EXPECT_NE(ErrorLog().find(kNotOwn), std::string::npos) << ErrorLog();
    EXPECT_EQ(HostFilesIn(home.path), c.hostPutBack ? before : processed);
    std::filesystem::remove(RunDirectory());
    std::filesystem::remove_all(aside);
  }
}

// A run and its restore (or undo) started with the home directory spelled
// in different ways and from different working directories: the one host is
// put back byte for byte, nothing is made in the working directory, and a
// second host beside it is never touched.
TEST_F(RestoreTrustTest, ARestorePutsBackOnlyTheHostItWasStartedOn) {
  support::TempDir other{parent.path};  // a second host beside the first
  support::WriteHostHome(other.path, {"Other"}, 0);
  const Files otherBefore = HostFilesIn(other.path);
  const std::string name = home.path.substr(parent.path.size(), home.path.size() - parent.path.size() - 1);
  const std::string link = work.path + "LINK";
  ASSERT_EQ(symlink(home.path.c_str(), link.c_str()), 0);
  struct Start {
    std::string directory;  // the working directory
    std::string home;       // the argument; empty: WCHOME names it
    std::string wchome;
  };
  struct Case {
    Start run, restore;
  } cases[] = {
      {{work.path, home.path, ""}, {home.path, ".", ""}},
      {{home.path, ".", ""}, {parent.path, name, ""}},
      {{parent.path, name + "/", ""}, {work.path, home.path, ""}},
      {{work.path, home.path, ""}, {parent.path, "", name}},
      {{work.path, link, ""}, {other.path, home.path, ""}},
      {{other.path, home.path, ""}, {work.path, link + "/", ""}},
  };
  // A restore after a run that did not finish says so in DOVETAL.ERR, in
  // the working directory; nothing else may be there.
  auto filesIn = [](const std::string& directory) {
    Files files = HostFilesIn(directory);
    files.erase("DOVETAL.ERR");
    return files;
  };
  auto startIn = [&](const Start& start) {
    EXPECT_EQ(chdir(start.directory.c_str()), 0);
    if (start.wchome.empty()) {
      unsetenv("WCHOME");
    } else {
      setenv("WCHOME", start.wchome.c_str(), 1);
    }
    return start.home.empty() ? std::vector<std::string>{} : std::vector<std::string>{start.home};
  };
  for (const Case& c : cases) {
    for (const bool finished : {false, true}) {
      SCOPED_TRACE("run in " + c.run.directory + " on \"" + c.run.home + "\", restore in " + c.restore.directory +
                   " on \"" + c.restore.home + c.restore.wchome + "\"" + (finished ? ", undo" : ""));
      ResetHost();
      EXPECT_EQ(Run({ui::kKeyAltD, ui::kKeyF10, 'x'}, startIn(c.run)), 0) << console;
      ASSERT_NE(HostFilesIn(home.path), before);
      if (!finished) EditRecord("state finished", "state running");
      std::vector<std::string> arguments = startIn(c.restore);
      if (finished) arguments.insert(arguments.begin(), "--undo");
      EXPECT_EQ(Run({'y', ui::kKeyEscape}, arguments), 0) << console << ErrorLog();
      EXPECT_EQ(filesIn(home.path), before);
      EXPECT_FALSE(support::PathExists(RunDirectory()));
      EXPECT_EQ(filesIn(other.path), otherBefore);
      EXPECT_EQ(filesIn(parent.path), Files{});
    }
  }
  unsetenv("WCHOME");

  // The record of one host copied into the other's run directory names the
  // first host's files: the second host refuses it.
  ResetHost();
  ASSERT_EQ(chdir(work.path.c_str()), 0);
  ASSERT_EQ(Process(), 0);
  std::filesystem::copy(RunDirectory(), other.path + "DOVETAL.RUN", std::filesystem::copy_options::recursive);
  const Files processed = HostFilesIn(home.path);
  EXPECT_EQ(Run({'y', 'y'}, {"--undo", other.path}), 0);
  EXPECT_NE(ErrorLog().find(kRecordNotUsed + other.path + "DOVETAL.RUN/RUN.TXT\r\nReason: it names " + home.path),
            std::string::npos)
      << ErrorLog();
  EXPECT_EQ(filesIn(other.path), otherBefore);
  EXPECT_EQ(HostFilesIn(home.path), processed);
}

}  // namespace
