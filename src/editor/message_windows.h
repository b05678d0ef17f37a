#pragma once
// The editor's three message windows (yellow on red, columns 3 to 77, rows 8
// to 17, no growing effect). Each waits for any key and closes; when the
// window cannot be opened the message is dropped.
namespace editor {

void ShowNothingTaggedError();   // " Insert Error! ": insert with an empty tag list
void ShowTaggedTargetError();    // " Insert Error! ": insert onto a tagged area
void ShowTagLimitError();        // " Tagging Error! ": a 100th tag

}  // namespace editor
