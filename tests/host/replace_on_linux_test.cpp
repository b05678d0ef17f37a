// FILEAREA.DAT and CONFDESC.DAT replaced on a real Linux host: the new file
// keeps the mode, group, owner and name spelling the host's nodes rely on; a
// read-only backup is never erased, for root or anyone else; nothing is
// written through what an earlier run may have left in place of NAME.$$$.
// Each case runs as the test's user and again without privileges.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "host/area_table.h"
#include "host/program_values.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host_files_fixture.h"
#include "platform/dos_error.h"
#include "platform/failures.h"
#include "rewrite_test_support.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "ui/screen.h"

namespace {

using support::ReadFileBytes;
using support::WriteFileBytes;

struct Rewriter {
  std::string stem;  // the file is stem + ".DAT"
  void (*run)();
  std::vector<uint8_t> records;  // the file as the host has it
};

std::vector<Rewriter> Rewriters() {
  return {
      {"FILEAREA", host::RewriteFileAreas,
       support::JoinRecords({support::FileAreaRecord("Uploads", 1), support::FileAreaRecord("Games", 2),
                             support::FileAreaRecord("Old files", 3)})},
      {"CONFDESC", host::RewriteConferenceAccess,
       support::JoinRecords({support::ConferenceRecord("Main", 1, {1, 2, 3}), support::ConferenceRecord("Guests", 2, {2})})},
  };
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct Outcome {
  std::optional<int> fault;
  std::optional<std::string> fatalMessage;
  std::vector<std::string> reports;  // every report the run made
  bool completed() const { return !fault && !fatalMessage; }
};

struct Stat {
  mode_t mode;
  uid_t owner;
  gid_t group;
};
std::optional<Stat> StatOf(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  return Stat{info.st_mode, info.st_uid, info.st_gid};
}

struct ReplaceOnLinuxTest : host_test::HostFilesTest {
  support::TempDir outside;  // where a planted symbolic link points
  mode_t savedUmask = 0;

  void SetUp() override {
    HostFilesTest::SetUp();
    ASSERT_EQ(chmod(home.path.c_str(), 0777), 0);  // the unprivileged runs work here too
    ASSERT_EQ(chmod(outside.path.c_str(), 0777), 0);
    savedUmask = umask(077);  // a strict umask must not reach the replaced files
    host_test::ArrangeAreas(host::areaTable, 3, "2 1 3D");
  }
  void TearDown() override {
    umask(savedUmask);
    HostFilesTest::TearDown();
  }

  Outcome Run(const Rewriter& rewriter) {
    Outcome outcome;
    const size_t reportsBefore = recorder.reports().size();
    try {
      rewriter.run();
    } catch (const platform::RunTimeFault& fault) {
      outcome.fault = fault.number;
      ui::InitScreen();  // the fault left the status window open
    } catch (const platform::ProgramEnd&) {
      if (recorder.reports().size() > reportsBefore) outcome.fatalMessage = recorder.reports().back().message;
    }
    for (size_t i = reportsBefore; i < recorder.reports().size(); ++i) outcome.reports.push_back(recorder.reports()[i].message);
    return outcome;
  }

  // The names in the home directory that belong to `stem`, in any case.
  std::set<std::string> NamesOf(const std::string& stem) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.path)) {
      std::string name = entry.path().filename().string();
      if (Lower(name).rfind(Lower(stem) + ".", 0) == 0) names.insert(name);
    }
    return names;
  }
};

// One case on one rewriter's file: `dat`, `dvt` and `temporary` are the
// three paths in capitals, `outside` a file beyond the home directory.
struct Layout {
  const Rewriter& rewriter;
  std::string home, stem, dat, dvt, temporary, outside;
};

struct Case {
  const char* what;
  std::function<void(const Layout&)> prepare;
  std::function<void(ReplaceOnLinuxTest&, const Layout&, const Outcome&)> expect;
};

const std::vector<uint8_t> kEarlierBytes{7, 7, 7};

std::vector<Case> Cases(gid_t group) {
  return {
      {"mode and group kept",
       [group](const Layout& l) {
         WriteFileBytes(l.dat, l.rewriter.records);
         ASSERT_EQ(chmod(l.dat.c_str(), 0664), 0);
         ASSERT_EQ(chown(l.dat.c_str(), static_cast<uid_t>(-1), group), 0);
       },
       [group](ReplaceOnLinuxTest&, const Layout& l, const Outcome& outcome) {
         ASSERT_TRUE(outcome.completed());
         std::optional<Stat> now = StatOf(l.dat);
         ASSERT_TRUE(now);
         EXPECT_EQ(now->mode & 07777, 0664u);
         EXPECT_EQ(now->group, group);
         EXPECT_EQ(ReadFileBytes(l.dvt), l.rewriter.records);
         EXPECT_TRUE(outcome.reports.empty());
       }},
      {"lower-case names kept",
       [](const Layout& l) {
         WriteFileBytes(l.home + Lower(l.stem) + ".dat", l.rewriter.records);
         WriteFileBytes(l.home + Lower(l.stem) + ".dvt", kEarlierBytes);
       },
       [](ReplaceOnLinuxTest& t, const Layout& l, const Outcome& outcome) {
         ASSERT_TRUE(outcome.completed());
         EXPECT_EQ(t.NamesOf(l.stem), (std::set<std::string>{Lower(l.stem) + ".dat", Lower(l.stem) + ".dvt"}));
         EXPECT_EQ(ReadFileBytes(l.home + Lower(l.stem) + ".dvt"), l.rewriter.records);
       }},
      {"a read-only backup is neither erased nor overwritten",
       [](const Layout& l) {
         WriteFileBytes(l.dat, l.rewriter.records);
         WriteFileBytes(l.dvt, kEarlierBytes);
         ASSERT_EQ(chmod(l.dvt.c_str(), 0444), 0);
       },
       [](ReplaceOnLinuxTest&, const Layout& l, const Outcome& outcome) {
         EXPECT_EQ(outcome.fault, platform::kDosAccessDenied);
         EXPECT_EQ(ReadFileBytes(l.dvt), kEarlierBytes);
         EXPECT_EQ(StatOf(l.dvt)->mode & 07777, 0444u);
         EXPECT_EQ(ReadFileBytes(l.dat), l.rewriter.records);
       }},
      {"a symbolic link in place of NAME.$$$ is refused",
       [](const Layout& l) {
         WriteFileBytes(l.dat, l.rewriter.records);
         ASSERT_EQ(symlink(l.outside.c_str(), l.temporary.c_str()), 0);
       },
       [](ReplaceOnLinuxTest&, const Layout& l, const Outcome& outcome) {
         EXPECT_EQ(outcome.fatalMessage, "Error opening: " + l.temporary);
         EXPECT_TRUE(std::filesystem::is_symlink(l.temporary));
         EXPECT_EQ(ReadFileBytes(l.outside), kEarlierBytes) << "written through the link";
         EXPECT_EQ(ReadFileBytes(l.dat), l.rewriter.records);
         EXPECT_FALSE(support::PathExists(l.dvt));
       }},
      {"a fifo in place of NAME.$$$ is refused",
       [](const Layout& l) {
         WriteFileBytes(l.dat, l.rewriter.records);
         ASSERT_EQ(mkfifo(l.temporary.c_str(), 0666), 0);
       },
       [](ReplaceOnLinuxTest&, const Layout& l, const Outcome& outcome) {
         EXPECT_EQ(outcome.fatalMessage, "Error opening: " + l.temporary);
         EXPECT_TRUE(S_ISFIFO(StatOf(l.temporary)->mode));
         EXPECT_EQ(ReadFileBytes(l.dat), l.rewriter.records);
       }},
      {"a plain NAME.$$$ left over gives way",
       [](const Layout& l) {
         WriteFileBytes(l.dat, l.rewriter.records);
         WriteFileBytes(l.temporary, kEarlierBytes);
       },
       [](ReplaceOnLinuxTest& t, const Layout& l, const Outcome& outcome) {
         ASSERT_TRUE(outcome.completed());
         EXPECT_EQ(t.NamesOf(l.stem), (std::set<std::string>{l.stem + ".DAT", l.stem + ".DVT"}));
         EXPECT_EQ(ReadFileBytes(l.dvt), l.rewriter.records);
       }},
  };
}

// Every case for both rewriters. The host is laid out by the test's own
// user; without privileges it is then handed to the unprivileged user, who
// runs the rewrite in a child process.
void RunCases(ReplaceOnLinuxTest& test, bool unprivileged) {
  const gid_t group = support::SupplementaryGroup(1);
  if (group == static_cast<gid_t>(-1)) GTEST_SKIP() << "the test's user belongs to no second group";
  for (const Rewriter& rewriter : Rewriters()) {
    const std::string& stem = rewriter.stem;
    const std::string& home = test.home.path;
    const Layout layout{rewriter, home, stem, home + stem + ".DAT", home + stem + ".DVT", home + stem + ".$$$",
                        test.outside.path + stem};
    for (const Case& c : Cases(group)) {
      SCOPED_TRACE(stem + ": " + c.what + (unprivileged ? " (unprivileged)" : ""));
      for (const auto& entry : std::filesystem::directory_iterator(home)) std::filesystem::remove(entry.path());
      WriteFileBytes(layout.outside, kEarlierBytes);
      ASSERT_EQ(chmod(layout.outside.c_str(), 0666), 0);  // a link's target the unprivileged user could write
      c.prepare(layout);
      auto runAndCheck = [&] { c.expect(test, layout, test.Run(rewriter)); };
      if (!unprivileged) {
        runAndCheck();
        continue;
      }
      if (support::RunningAsRoot()) {
        for (const auto& entry : std::filesystem::directory_iterator(home))
          ASSERT_EQ(lchown(entry.path().c_str(), support::kUnprivilegedUser, static_cast<gid_t>(-1)), 0);
      }
      EXPECT_EQ(support::RunUnprivileged(runAndCheck, {group}), 0);
    }
  }
}

TEST_F(ReplaceOnLinuxTest, ReplacementCasesAsTheTestUser) { RunCases(*this, false); }

TEST_F(ReplaceOnLinuxTest, ReplacementCasesWithoutPrivileges) { RunCases(*this, true); }

// The owner: root gives the new file the old one's; another user cannot,
// and says so. The mode lets the owner only read, which must not stop the
// new file from taking the old one's place.
TEST_F(ReplaceOnLinuxTest, TheOwnerIsKeptByRootAndReportedOtherwise) {
  if (!support::RunningAsRoot()) GTEST_SKIP() << "needs files of another user";
  const std::string dat = home.path + "FILEAREA.DAT";
  const Rewriter areas = Rewriters()[0];
  constexpr uid_t kOtherUser = 1;
  constexpr gid_t kGroup = 1;

  WriteFileBytes(dat, areas.records);
  ASSERT_EQ(chown(dat.c_str(), kOtherUser, kGroup), 0);
  ASSERT_EQ(chmod(dat.c_str(), 0464), 0);
  Outcome byRoot = Run(areas);
  ASSERT_TRUE(byRoot.completed());
  EXPECT_TRUE(byRoot.reports.empty());
  std::optional<Stat> kept = StatOf(dat);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->owner, kOtherUser);
  EXPECT_EQ(kept->group, kGroup);
  EXPECT_EQ(kept->mode & 07777, 0464u);

  std::filesystem::remove(home.path + "FILEAREA.DVT");
  WriteFileBytes(dat, areas.records);
  ASSERT_EQ(chown(dat.c_str(), 0, kGroup), 0);  // root's, open to the group
  ASSERT_EQ(chmod(dat.c_str(), 0464), 0);
  auto replaceWithoutPrivileges = [&] {
    Outcome unprivileged = Run(areas);
    ASSERT_TRUE(unprivileged.completed());
    EXPECT_EQ(unprivileged.reports, std::vector<std::string>{"Error keeping owner and group of: " + dat});
    std::optional<Stat> now = StatOf(dat);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->owner, support::kUnprivilegedUser);
    EXPECT_EQ(now->group, kGroup);  // the group could be kept
    EXPECT_EQ(now->mode & 07777, 0464u);
    EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DVT"), areas.records);
  };
  EXPECT_EQ(support::RunUnprivileged(replaceWithoutPrivileges, {kGroup}), 0);
}

}  // namespace
