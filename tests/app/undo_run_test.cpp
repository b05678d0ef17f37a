// Every processing run can be undone: its copies and record, the question at
// the next start after a run that did not finish, dovetal --undo after one
// that did, the refusal when a file changed since, the rules for a shared
// ALLFILES, and a run whose copies do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "host/append_text_file.h"
#include "undo_run_fixture.h"

namespace {

using app_test::Files;
using app_test::UndoRunTest;
using support::HostFilesIn;
using support::ReadFileBytes;
using support::WriteFileBytes;

TEST_F(UndoRunTest, UndoAfterAFinishedRunPutsEveryFileBackByteForByte) {
  ASSERT_EQ(Process(), 0);
  const Files processed = HostFilesIn(home.path);
  ASSERT_NE(processed, before);
  EXPECT_NE(RecordText().find("state finished"), std::string::npos);
  EXPECT_NE(RecordText().find("areas 1>D 2>1 3>2"), std::string::npos);

  // A start after a finished run asks nothing: ESC in the editor ends it.
  EXPECT_EQ(Run({ui::kKeyEscape}, {home.path}), 0);
  EXPECT_EQ(HostFilesIn(home.path), processed);

  EXPECT_EQ(Run({'y'}, {"--undo", home.path}), 0);
  EXPECT_EQ(HostFilesIn(home.path), before);
  EXPECT_FALSE(support::PathExists(home.path + "DOVETAL.RUN"));
  EXPECT_NE(console.find("Put back: " + home.path + "FILEAREA.DAT\n"), std::string::npos) << console;
  // The backup the run made is gone again, and the closing lines say so.
  EXPECT_NE(console.find("Removed: " + home.path + "FILEAREA.DVT\n"), std::string::npos) << console;
  EXPECT_EQ(console.find("Put back: " + home.path + "FILEAREA.DVT"), std::string::npos) << console;
  EXPECT_NE(console.find("The host is as it was before the run of 03/07/2026 02:05:09 pm.\n"), std::string::npos)
      << console;
  // The log keeps the run's entry and gets the undo's.
  EXPECT_NE(LogText().find("Deletions:"), std::string::npos);
  EXPECT_NE(LogText().find("Put back as before the run of 03/07/2026 02:05:09 pm (undone):\r\n\r\n  " + home.path +
                           "ALLFILES.DAT\r\n"),
            std::string::npos)
      << LogText();
  EXPECT_NE(LogText().find("  " + home.path + "FILEAREA.DVT  (removed: not there before)\r\n"), std::string::npos);

  // Nothing is left to undo.
  EXPECT_EQ(Run({}, {"--undo", home.path}), 0);
  EXPECT_EQ(console, "There is no run to undo in " + home.path + ".\nThanks for using Dovetal v1.07!\n");
}

TEST_F(UndoRunTest, QuittingOrF10WithoutChangesWritesNoRunRecord) {
  const std::vector<std::vector<ui::Key>> scripts = {
      {ui::kKeyEscape}, {ui::kKeyAltD, ui::kKeyEscape, 'y'}, {ui::kKeySpace, ui::kKeyF10}};
  for (const std::vector<ui::Key>& script : scripts) {
    EXPECT_EQ(Run(script, {home.path}), 0);
    EXPECT_FALSE(support::PathExists(home.path + "DOVETAL.RUN"));
    EXPECT_EQ(HostFilesIn(home.path), before);
  }
}

TEST_F(UndoRunTest, AnUndoRefusesWhenAFileChangedSinceTheRunAndNamesIt) {
  for (const char* name : {"SECLEVEL.DAT", "ALLFILES.DAT"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Process(), 0);
    std::vector<uint8_t> changed = ReadFileBytes(home.path + name);
    changed.back() ^= 1;  // the operator, or a node, changed it since
    WriteFileBytes(home.path + name, changed);
    const Files afterwards = HostFilesIn(home.path);
    const std::string record = RecordText();

    AnswerInTurn({});
    EXPECT_EQ(Run({}, {"--undo", home.path}), 0);
    EXPECT_NE(Screen(0).find(home.path + name), std::string::npos) << Screen(0);
    EXPECT_NE(Screen(0).find("has changed since the run."), std::string::npos) << Screen(0);
    EXPECT_NE(Screen(0).find("Nothing was put back."), std::string::npos) << Screen(0);
    EXPECT_NE(console.find("Nothing was put back: " + home.path + name + " has changed since the run of "),
              std::string::npos)
        << console;
    EXPECT_EQ(HostFilesIn(home.path), afterwards);
    EXPECT_EQ(RecordText(), record);

    ResetHost();  // for the next case
  }
}

TEST_F(UndoRunTest, ARunThatDidNotFinishIsPutBackAtTheNextStart) {
  ProcessUntilAFault();
  AnswerInTurn({'y'});
  EXPECT_EQ(Run({}, {home.path}), 0);  // ESC then ends the editor
  const std::string question = Screen(0);
  EXPECT_NE(question.find(" Run Not Finished "), std::string::npos) << question;
  EXPECT_NE(question.find("The run of 03/07/2026 02:05:09 pm did not finish."), std::string::npos) << question;
  // Every file by its full path, one a line.
  EXPECT_NE(question.find("It had changed:"), std::string::npos) << question;
  for (const char* name : {"ALLFILES.DAT", "ALLFILES.IX", "FILEAREA.$$$"})
    EXPECT_NE(question.find("     " + home.path + name + " "), std::string::npos) << name << "\n" << question;
  EXPECT_NE(question.find("Put every file back as it was before that run? (Y/N) [N]"), std::string::npos) << question;
  EXPECT_EQ(HostFilesIn(home.path), before);
  EXPECT_FALSE(support::PathExists(home.path + "DOVETAL.RUN"));
  EXPECT_NE(ErrorLog().find("\r\nPut back as before the run of 03/07/2026 02:05:09 pm, which did not finish: "
                            "ALLFILES.DAT, ALLFILES.IX, FILEAREA.$$$\r\n"),
            std::string::npos)
      << ErrorLog();
  EXPECT_NE(LogText().find("Put back as before the run of 03/07/2026 02:05:09 pm, which did not finish:"),
            std::string::npos);
}

// The question says what each answer leaves the host as: which files are
// in which numbering when nothing is put back, and that the nodes cannot
// open an ALLFILES marked as being changed until the run is put back.
TEST_F(UndoRunTest, TheQuestionSaysWhatEachAnswerLeaves) {
  const std::string yes = "Y: every file goes back: the whole host is then in the old numbering.";
  const std::string no = "N: Dovetal ends, changing nothing: the host stays as the run left it:";
  const std::string marked = "ALLFILES is marked as being changed: the nodes cannot open it";
  struct Case {
    const char* what;
    std::function<void()> stopHere;  // after the run stopped while writing FILEAREA.$$$
    std::vector<std::string> said, notSaid;
  } cases[] = {
      {"the pass done, no host file written", [] {},
       {"in the old numbering: FILEAREA.DAT, CONFDESC.DAT, MAKEWILD.DAT,", "NODEINFO.DAT, SECLEVEL.DAT.",
        "ALLFILES: every record in the new numbering."},
       {"in the new numbering:", marked}},
      {"FILEAREA.DAT replaced",
       [this] { WriteFileBytes(home.path + "FILEAREA.DAT", ReadFileBytes(home.path + "FILEAREA.$$$")); },
       {"in the new numbering: FILEAREA.DAT.", "in the old numbering: CONFDESC.DAT, MAKEWILD.DAT, NODEINFO.DAT,"},
       {marked}},
      {"stopped in the pass, ALLFILES marked as being changed",
       [this] {
         ForgetWhatThePassLeft();
         std::vector<uint8_t> data = ReadFileBytes(home.path + "ALLFILES.DAT");
         data[20] = 1;  // the data file's modification flag
         WriteFileBytes(home.path + "ALLFILES.DAT", data);
       },
       {"ALLFILES: some records in the new numbering, the others in the old", marked,
        "until the run is put back."},
       {"ALLFILES: every record"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessUntilAFault();
    c.stopHere();
    const Files left = HostFilesIn(home.path);
    AnswerInTurn({'n'});
    EXPECT_EQ(Run({}, {home.path}), 0);
    const std::string question = Screen(0);
    for (const std::string& text : std::vector<std::string>{yes, no})
      EXPECT_NE(question.find(text), std::string::npos) << text << "\n" << question;
    for (const std::string& text : c.said)
      EXPECT_NE(question.find(text), std::string::npos) << text << "\n" << question;
    for (const std::string& text : c.notSaid)
      EXPECT_EQ(question.find(text), std::string::npos) << text << "\n" << question;
    EXPECT_NE(question.find("Put every file back as it was before that run? (Y/N) [N]"), std::string::npos) << question;
    EXPECT_EQ(HostFilesIn(home.path), left);  // No left it so
    ResetHost();
  }
}

TEST_F(UndoRunTest, ADamagedRunRecordStopsTheStartAndChangesNothing) {
  ProcessUntilAFault();
  EditRecord("state running", "state maybe");
  const Files left = HostFilesIn(home.path);
  const std::string record = RecordText();
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{home.path}, {"--undo", home.path}}) {
    EXPECT_EQ(Run({'x'}, arguments), 0);
    EXPECT_NE(ErrorLog().find("\r\nDamaged run record: " + home.path + "DOVETAL.RUN/RUN.TXT\r\nReason: line 2 cannot be read\r\n"),
              std::string::npos)
        << ErrorLog();
    EXPECT_EQ(HostFilesIn(home.path), left);
    EXPECT_EQ(RecordText(), record);
  }
}

TEST_F(UndoRunTest, ADamagedCopyPutsNothingBack) {
  ProcessUntilAFault();
  const std::string copy = home.path + "DOVETAL.RUN/01-ALLFILES.DAT";  // the pass changed ALLFILES
  std::vector<uint8_t> bytes = ReadFileBytes(copy);
  bytes[100] ^= 1;
  WriteFileBytes(copy, bytes);
  const Files left = HostFilesIn(home.path);
  EXPECT_EQ(Run({'y', 'x'}, {home.path}), 0);
  EXPECT_NE(ErrorLog().find("\r\nDamaged copy, nothing was put back: " + copy + "\r\n"), std::string::npos) << ErrorLog();
  EXPECT_EQ(HostFilesIn(home.path), left);
  EXPECT_NE(RecordText().find("state running"), std::string::npos);
}

TEST_F(UndoRunTest, NoEndsTheProgramWithNothingChanged) {
  ProcessUntilAFault();
  const Files left = HostFilesIn(home.path);
  const std::string record = RecordText();
  EXPECT_EQ(Run({'n'}, {home.path}), 0);
  EXPECT_EQ(HostFilesIn(home.path), left);
  EXPECT_EQ(RecordText(), record);
  EXPECT_EQ(console, "Nothing was put back. The copies of the run of 03/07/2026 02:05:09 pm stay in " + home.path +
                         "DOVETAL.RUN/.\nThanks for using Dovetal v1.07!\n");
}

TEST_F(UndoRunTest, ARestoreCutShortIsFinishedByTheNextStart) {
  ProcessUntilAFault();
  // The restore stops at the second file it puts back.
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "ALLFILES.IX.RESTORE");
  EXPECT_EQ(Run({'y'}, {home.path}), platform::kDosGeneralFailure);
  ASSERT_TRUE(platform::FileFaultFired());
  platform::DisarmFileFault();
  EXPECT_EQ(Run({'y', ui::kKeyEscape}, {home.path}), 0);
  EXPECT_EQ(HostFilesIn(home.path), before);
}

// The nodes share ALLFILES: it is put back only when no node changed it
// since the run left it; the host files are put back all the same.
TEST_F(UndoRunTest, ASharedFileDatabaseChangedByANodeIsLeftAndSaidSo) {
  MakeShared();
  ProcessUntilAFault();
  ASSERT_NE(RecordText().find("shared yes"), std::string::npos);
  AddFileRecords({"NODE.ZIP"}, {1});  // a node adds a file after the run stopped
  const std::vector<uint8_t> nodesData = ReadFileBytes(home.path + "ALLFILES.DAT");
  const std::vector<uint8_t> nodesIndex = ReadFileBytes(home.path + "ALLFILES.IX");

  AnswerInTurn({'y', 'x'});  // the question, then the notice; ESC ends the editor
  EXPECT_EQ(Run({}, {home.path}), 0) << console;
  EXPECT_NE(Screen(0).find("ALLFILES is left as it is: a node has changed it since the run"), std::string::npos)
      << Screen(0);
  EXPECT_NE(Screen(1).find("The host files are back as they were before the run."), std::string::npos) << Screen(1);
  for (const char* name : {"FILEAREA.DAT", "CONFDESC.DAT", "SECLEVEL.DAT", "MAKEWILD.DAT", "NODEINFO.DAT"})
    EXPECT_EQ(ReadFileBytes(home.path + name), before.at(name)) << name;
  EXPECT_FALSE(support::PathExists(home.path + "FILEAREA.$$$"));
  EXPECT_EQ(ReadFileBytes(home.path + "ALLFILES.DAT"), nodesData);
  EXPECT_EQ(ReadFileBytes(home.path + "ALLFILES.IX"), nodesIndex);
  EXPECT_NE(LogText().find("ALLFILES is left as it is: a node has changed it since the run"), std::string::npos);
}

// Stopped during the pass, the run left no state of ALLFILES that is known
// to be its own: on a shared host it is left.
TEST_F(UndoRunTest, ASharedFileDatabaseIsLeftWhenTheRunStoppedDuringThePass) {
  MakeShared();
  ProcessUntilAFault();
  ForgetWhatThePassLeft();
  const std::vector<uint8_t> data = ReadFileBytes(home.path + "ALLFILES.DAT");
  AnswerInTurn({'y', 'x'});
  EXPECT_EQ(Run({}, {home.path}), 0);
  EXPECT_NE(Screen(0).find("ALLFILES is left as it is: the run stopped while changing it, and the"), std::string::npos)
      << Screen(0);
  EXPECT_EQ(ReadFileBytes(home.path + "ALLFILES.DAT"), data);
  EXPECT_EQ(ReadFileBytes(home.path + "FILEAREA.DAT"), before.at("FILEAREA.DAT"));
}

TEST_F(UndoRunTest, ASharedFileDatabaseNoNodeChangedIsPutBack) {
  MakeShared();
  ASSERT_EQ(Process(), 0);
  EXPECT_EQ(Run({'y'}, {"--undo", home.path}), 0);
  // Besides the DIA file, which the program's open made for the nodes'
  // dialog before the run, every file is as before.
  Files now = HostFilesIn(home.path);
  EXPECT_EQ(now.erase("ALLFILES.DIA"), 1u);
  EXPECT_EQ(now, before);
}

// A run stopped after its log entry: the entry is taken out again when it
// is all that follows the log's length before the run, never otherwise.
TEST_F(UndoRunTest, TheLogEntryOfAnUnfinishedRunIsTakenOutOnlyWhenItIsTheLastThing) {
  for (const bool anotherEntry : {false, true}) {
    SCOPED_TRACE(anotherEntry);
    std::filesystem::remove(work.path + "DOVETAL.LOG");
    ASSERT_EQ(Process(), 0);
    EditRecord("state finished", "state running");
    std::string expected;
    if (anotherEntry) {
      host::AppendTextFile(work.path + "DOVETAL.LOG", work.path + "DOVETAL.LOG", "another host's entry\r\n");
      expected = LogText();
    }
    EXPECT_EQ(Run({'y'}, {home.path}), 0);
    EXPECT_EQ(HostFilesIn(home.path), before);
    const std::string log = LogText();
    EXPECT_EQ(log.substr(0, expected.size()), expected);
    EXPECT_EQ(log.find("Deletions:") != std::string::npos, anotherEntry) << log;
    EXPECT_NE(log.find("Put back as before the run of"), std::string::npos);
  }
}

TEST_F(UndoRunTest, CopiesThatDoNotFitStopTheRunWithNothingWritten) {
  struct Case {
    const char* what;
    std::function<void()> fillDisk;
  } cases[] = {
      {"too little free space", [] { platform::SetFreeSpaceForTesting(1000); }},
      {"the disk fills up during the copy of ALLFILES.DAT",
       [] { platform::ArmNoRoomFault(2, "DOVETAL.RUN/01-ALLFILES.DAT"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fillDisk();
    AnswerInTurn({});  // the error window waits for its key
    EXPECT_EQ(Run({ui::kKeyAltD, ui::kKeyF10}, {home.path}), 0);
    const std::string window = Screen(0);
    platform::SetFreeSpaceForTesting(std::nullopt);
    platform::DisarmFileFault();
    EXPECT_NE(window.find("Not enough disk space for the copies of this run"), std::string::npos) << window;
    EXPECT_NE(window.find(": nothing was changed"), std::string::npos) << window;
    EXPECT_NE(ErrorLog().find("Not enough disk space for the copies of this run\r\nNeeded "), std::string::npos);
    EXPECT_EQ(HostFilesIn(home.path), before);
    EXPECT_FALSE(support::PathExists(home.path + "DOVETAL.RUN"));
    EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.LOG"));
  }
}

// A host file made a link to a device after the run stopped: the look at the
// host files before the question ends with the fatal report naming it, in
// place of reading the device without end, and nothing changes.
TEST_F(UndoRunTest, AFileThatIsNotARegularFileStopsTheRestoreWithNothingChanged) {
  ProcessUntilAFault();
  std::filesystem::remove(home.path + "SECLEVEL.DAT");
  std::filesystem::create_symlink("/dev/zero", home.path + "SECLEVEL.DAT");
  const Files left = HostFilesIn(home.path);
  const std::string record = RecordText();
  alarm(20);  // a read of the device without end fails the test instead of hanging it
  EXPECT_EQ(Run({'x'}, {home.path}), 0);
  alarm(0);
  EXPECT_NE(ErrorLog().find("\r\n" + home.path + "SECLEVEL.DAT is not a regular file\r\nReason: it is not a regular "
                            "file but a symbolic link to /dev/zero, which is a character device\r\n"),
            std::string::npos)
      << ErrorLog();
  EXPECT_EQ(HostFilesIn(home.path), left);
  EXPECT_EQ(RecordText(), record);
  EXPECT_TRUE(std::filesystem::is_symlink(home.path + "SECLEVEL.DAT"));
}

// A home directory whose name holds ESC ] 0 ; ... BEL (which retitles a
// terminal) and a code page 437 letter: both logs get the control bytes in
// caret notation, the letter as it is, and not one raw control byte.
TEST_F(UndoRunTest, ControlBytesInPathsReachTheLogsVisible) {
  const std::string name = "h\x82te\x1b]0;owned\a";
  const std::string odd = home.path + name + "/";
  const std::string shown = home.path + "h\x82te^[]0;owned^G/";
  ASSERT_TRUE(std::filesystem::create_directory(odd));
  for (const auto& [file, bytes] : before)
    if (!file.starts_with("ALLFILES")) WriteFileBytes(odd + file, bytes);
  // The file database stays where it is: a ';' in its name would split it
  // into the names of its data and index files.
  WriteFileBytes(odd + "MAKEWILD.DAT", support::MakewildRecord({home.path, odd, 0, 0, 3}));

  // The file database lies outside this home: F10 asks first.
  ASSERT_EQ(Run({ui::kKeyAltD, ui::kKeyF10, 'y', 'x'}, {odd}), 0) << console;
  ASSERT_EQ(Run({'y'}, {"--undo", odd}), 0) << console;
  std::filesystem::remove(odd + "NODEINFO.DAT");
  ASSERT_EQ(Run({'x'}, {odd}), 0);

  const std::string log = LogText(), errors = ErrorLog();
  EXPECT_NE(log.find("  " + shown + "FILEAREA.DAT\r\n"), std::string::npos) << log;
  EXPECT_NE(errors.find("\r\nError opening: " + shown + "NODEINFO.DAT\r\n"), std::string::npos) << errors;
  for (const std::string* text : {&log, &errors})
    EXPECT_EQ(std::count_if(text->begin(), text->end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n'; }),
              0);
}

}  // namespace
