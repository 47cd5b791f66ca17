/*
 * Renders the face to a font, writes it to bench_font.bin in the working directory and has the
 * renderer load it by that name without the extension.
 */
#include "guiBenchFont.h"

#include <dataBlock/mvu_dataBlock.h>
#include <fontWriter.h>
#include <guiBase/mvu_stdGuiRender.h>

#include <byteWriter.h>

#include <string>

bool load_gui_bench_font(const char *face, int pixels)
{
  GuiFontDesc font;
  std::string error;
  if (!make_truetype_font(face, pixels, "bench/font", font, error) ||
      !write_bytes_file("bench_font.bin", write_gui_font(font)))
    return false;
  DataBlock list;
  list.addBlock("fontbins")->addStr("font", "bench_font");
  StdGuiRender::load_fonts(list);
  return true;
}
