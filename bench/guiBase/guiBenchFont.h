// The GUI benchmarks' font: a TrueType face at one size, written as the GUI's font file and loaded
// into the GUI renderer, so that it and its peer draw the same glyphs.
#pragma once

// False when the face cannot be rendered or the file written.
bool load_gui_bench_font(const char *face, int pixels);
