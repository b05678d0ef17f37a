// The run record's text: written and read back whole, one line pinned to its
// exact form, and every kind of damage refused with the line it is on.
#include "runs/run_record.h"

#include <gtest/gtest.h>

namespace {

using runs::FileRole;
using runs::FileState;
using runs::RunRecord;

RunRecord SampleRecord() {
  RunRecord record;
  record.state = runs::RunState::kFinished;
  record.started = {2026, 3, 7, 14, 5, 9, 0};
  record.shared = true;
  record.areas = {{1, 0, true, false}, {3, 1, false, false}, {2, 2, false, true}};
  record.files = {
      {FileRole::kData, {true, 297000, 0x0123456789abcdefull}, {0644, 1000, 100}, FileState{true, 296703, 42}, "/srv/bbs/ALLFILES.DAT"},
      {FileRole::kDialog, {}, {}, FileState{}, "/srv/bbs/ALLFILES.DIA"},
      // Blanks, a per cent sign, a control byte and code page 437 letters.
      {FileRole::kHost, {true, 0, 7}, {0600, 0, 0}, FileState{true, 303, 8}, "/srv/my bbs/50%\x01\x8E.DAT"},
  };
  record.log = {123, runs::LogEntry{123, 456, 0xfedcba9876543210ull}, "/var/log/DOVETAL.LOG"};
  return record;
}

TEST(RunRecord, IsReadBackAsItWasWritten) {
  const RunRecord written = SampleRecord();
  const std::string text = runs::EncodeRunRecord(written);
  EXPECT_NE(text.find("\r\nfile host 0:0000000000000007 0600 0 0 303:0000000000000008 /srv/my bbs/50%25%01\x8E.DAT\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\nareas 1>D 3>1 2>C2\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nlog 123 123:456:fedcba9876543210 /var/log/DOVETAL.LOG\r\nend\r\n"), std::string::npos);

  RunRecord read;
  std::string problem;
  ASSERT_TRUE(runs::DecodeRunRecord(text, read, problem)) << problem;
  EXPECT_EQ(read.state, written.state);
  EXPECT_EQ(runs::StartedText(read), "03/07/2026 02:05:09 pm");
  EXPECT_TRUE(read.shared);
  ASSERT_EQ(read.areas.size(), 3u);
  EXPECT_TRUE(read.areas[0].deleted);
  EXPECT_TRUE(read.areas[2].cleared);
  EXPECT_EQ(read.areas[2].newNumber, 2);
  ASSERT_EQ(read.files.size(), written.files.size());
  for (size_t i = 0; i < read.files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.files[i].role, written.files[i].role);
    EXPECT_EQ(read.files[i].before, written.files[i].before);
    EXPECT_EQ(read.files[i].after, written.files[i].after);
    EXPECT_EQ(read.files[i].ownership.mode, written.files[i].ownership.mode);
    EXPECT_EQ(read.files[i].ownership.group, written.files[i].ownership.group);
    EXPECT_EQ(read.files[i].path, written.files[i].path);
  }
  EXPECT_EQ(read.log.lengthBefore, 123);
  ASSERT_TRUE(read.log.entry);
  EXPECT_EQ(read.log.entry->hash, 0xfedcba9876543210ull);
  EXPECT_EQ(read.log.path, "/var/log/DOVETAL.LOG");
}

TEST(RunRecord, DamageIsRefusedWithItsLine) {
  const std::string good = runs::EncodeRunRecord(SampleRecord());
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string problem;
  } cases[] = {
      {"an empty file", "", "the record ends before its end line"},
      {"another format", replaced("record 1", "record 2"), "line 1 is not"},
      {"cut before its end", good.substr(0, good.find("end\r\n")), "the record ends before its end line"},
      {"cut inside a line", good.substr(0, good.size() - 2), "the last line has no end"},
      {"an unknown state", replaced("state finished", "state done"), "line 2 cannot be read"},
      {"a state twice", replaced("shared yes", "state running"), "line 4: state given twice"},
      {"a short hash", replaced("0123456789abcdef", "0123456789abcde"), "line 6 cannot be read"},
      {"a negative size", replaced("297000:", "-297000:"), "line 6 cannot be read"},
      {"a mode out of range", replaced(" 0644 ", " 17777 "), "line 6 cannot be read"},
      {"an unknown role", replaced("file data", "file index"), "line 6 cannot be read"},
      {"a bad escape", replaced("%25", "%G5"), "line 8 cannot be read"},
      {"an area without a number", replaced("3>1", "3>X"), "line 5 cannot be read"},
      {"an unknown line", replaced("end\r\n", "more\r\nend\r\n"), "line 10 cannot be read"},
      {"a line after the end", good + "file host - 0000 0 0 ? /x\r\n", "line 11 follows the end"},
      {"a finished run without a file's state after it", replaced("0 0 - /srv/bbs/ALLFILES.DIA", "0 0 ? /srv/bbs/ALLFILES.DIA"),
       "a finished run without the state it left /srv/bbs/ALLFILES.DIA in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunRecord record;
    std::string problem;
    EXPECT_FALSE(runs::DecodeRunRecord(c.text, record, problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

}  // namespace
