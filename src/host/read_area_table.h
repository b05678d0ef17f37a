#pragma once
namespace host {
// Placeholder until FILEAREA.DAT is read: leaves the table empty.
void ReadAreaTable() {}
}
