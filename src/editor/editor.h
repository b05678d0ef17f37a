#pragma once
// The area editor: the main screen and the one interactive loop of the
// program. It reorders host::areaTable and sets its flags and
// host::programValues.listChanged; it writes nothing to disk.
//
// Keys in the list: Space tag/untag, Alt-I insert the tagged areas before the
// current one, Alt-A after it, Alt-D delete mark, Alt-C clear mark, F10
// process, Ctrl-P or Alt-0 process after a question, F2 preview, / find an
// area by name, n or F3 the next match (F3 asks first when nothing was
// searched), F1 or ? help, ESC quit (asking first when something is tagged
// or changed); Enter does nothing; arrows, PgUp, PgDn, Home and End move the
// highlight.
namespace editor {

// The screen behind everything: hatched blue, the title on row 1, the key
// bar on row 25, the memory figure on row 24.
void DrawMainScreen();
// Binds the command keys of the pick list and removes Enter's selecting.
void RegisterEditorKeys();
// Runs the editor from item 1 with an empty tag list and listChanged false.
// True for F10 (process; also when the list window cannot be opened, with
// nothing changed), false when the operator quit.
bool RunEditor();

// True while quitting would lose something: an area is tagged, or the list
// was changed (areas moved or marked). ESC then asks first.
bool SomethingToLose();

// " Memory: " + free kilobytes + "k " at column 66 of row 24, white on blue.
// The figure is the notional heap's free memory, capped at 9999 kB so the
// text ends by column 80.
void ShowMemoryFigure();

}  // namespace editor
