// The "%~" format extensions that every printf-style message of the engine accepts: points, boxes
// and matrices, passed as their components in doubles.
#pragma once

// Returns format itself when it holds no "%~"; otherwise the expanded copy in out (a 512-character
// static buffer when out is null).
const char *expand_format_extensions(char *out, int size, const char *format);
