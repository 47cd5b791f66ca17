// "fatalerr" in the working folder: the report that outlives the process.
#pragma once

// Writes text and "\n" + the call-stack text to a fresh "fatalerr" (a planted link is replaced, never
// followed); when the file cannot be written, both go to standard error, so the report is never lost.
void write_fatal_file(const char *text, const char *call_stack);
