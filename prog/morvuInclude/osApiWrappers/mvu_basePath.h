// The search folders: up to 16 base folders (each ending in '/') that every relative file name is
// tried under, in registration order. Reads find a file in any folder; writes go to the first
// folder where the open succeeds. Folders are registered at start-up, on the main thread.
#pragma once

// Stores the pointer (the caller keeps the text alive); false for a folder already listed
// (compared without regard to case) or when all 16 slots are used.
bool add_base_path(const char *folder);
// The full name under the first folder where the file opens for reading, in a static buffer that
// the next call overwrites; null when none. Main thread only.
const char *find_file_in_base_paths(const char *name);
