#pragma once
// Counting the syncs SQLite asks of the file system: a VFS over the default
// one whose files pass every call through and count xSync. Made the default
// VFS, so every connection opened afterwards is counted.
namespace bench {

void CountSqliteSyncs();
long SqliteSyncs();  // since CountSqliteSyncs

}  // namespace bench
