// Path text helpers: normalisation (blanks, quotes, back slashes, doubled slashes, "." and ".."),
// comparison, and the folder, file-name and extension parts of a path. Nothing here touches disk.
#pragma once

void normalize_path(char *path);
// Both copied whole, normalised and compared without regard to case.
bool path_equal(const char *a, const char *b);
// out (260 characters) gets the normalised path cut after its last '/' (or first ':'); returns out.
char *get_folder(char *out, const char *path);
// After the last '\' and then after the last '/'; null for a null or empty path.
const char *get_file_name(const char *path);
// The last '.' of the file-name part; null when there is none.
const char *get_extension(const char *path);
// Appends '/' unless the path is empty or ends with '/' or '\'; the buffer must have room.
void append_slash(char *path);
