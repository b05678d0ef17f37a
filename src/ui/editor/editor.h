#pragma once
namespace editor {
// Placeholders until the editor is built: nothing drawn, nothing changed.
void DrawMainScreen() {}
void RegisterEditorKeys() {}
bool RunEditor() { return false; }
}
