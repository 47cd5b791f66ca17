// What the program entry does to the process before the game starts: the marker files of the working
// folder, the search folders, and the single-instance lock the game start-up takes.
#pragma once

struct CommandLine;

// Deletes "fatalerr", "except" and "debug" from the working folder and creates the empty "running"
// (a folder where it cannot be created runs without it).
void prepare_marker_files();
// The working folder, then every "addpath:" folder in command-line order, at most 16 in all; a folder
// given twice is registered once.
void register_search_folders(const CommandLine &cmd);
// The named mutex "Global\Kestrovan2": false when another instance holds it. The lock is held until the
// process ends, however it ends.
bool take_instance_lock();
