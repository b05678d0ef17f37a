#include <string>

#include "app/shell.h"
#include "filedb/update_pass.h"
#include "host/action_log.h"
#include "host/program_values.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host/rewrite_security_levels.h"
#include "host/status_window.h"
#include "host/update_area_counts.h"
#include "ui/key_source.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace app {

namespace {

constexpr uint8_t kStandbyAttribute = 0xB4;     // blinking red on cyan
constexpr uint8_t kStatusLineAttribute = 0x34;  // red on cyan

// The status line is row 25 of the screen, whatever window the editor left.
void WriteStatusLine(std::string_view text, uint8_t attribute) {
  ui::SetAttribute(attribute);
  ui::WriteAbsolute(1, 25, ui::PadRight(text, ui::kScreenColumns), attribute);
}

void ShowCompletionDialog() {
  if (!host::OpenStatusWindow(22, 9, 58, 15, " Status ")) return;
  ui::ClearWindow();
  ui::WriteCentered(2, "Process is complete!", host::kStatusAttribute);
  ui::WriteCentered(4, "Press any key...", host::kStatusAttribute);
  ui::ReadKey();
  host::CloseStatusWindow();
}

}  // namespace

void ProcessChanges() {
  WriteStatusLine(" Standby....Processing Changes!", kStandbyAttribute);
  ui::ShowScreen();
  host::startTime = ui::NowText();
  // The file database first, then the host files, then the log: each step
  // works from the area table as the editor left it.
  filedb::UpdateFileDatabase();
  host::RewriteFileAreas();
  host::RewriteConferenceAccess();
  host::UpdateAreaCounts();
  host::RewriteSecurityLevels();
  host::finishTime = ui::NowText();
  host::WriteActionLog();
  ShowCompletionDialog();
  WriteStatusLine("", kStatusLineAttribute);
}

}  // namespace app
