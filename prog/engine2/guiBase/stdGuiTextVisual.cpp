// The multi-line text visual: words wrapped into aligned lines, colour tags, and the measuring
// layout behind gui.calcMultilineTextHeight.
#include "guiVisuals_local.h"
#include <guiBase/mvu_stdGuiRender.h>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace
{
// The index of a name is the alignment's value, as the two lookup functions below use it, so the
// order must agree with the GUI_TEXT_ constants.
const char *const align_names[] = {"left", "right", "center", "justify", "top", "bottom"};

struct LineWord
{
  // An index into the visual's runs, not a pointer, because push_back may move the runs while the
  // line is still being filled.
  int run;
  float width;
};

// Breaks a text into words and lines for both drawing and measuring. With a visual it appends
// runs; with a null one it only moves the pen and the line position, so both give the same line
// breaks. Run positions are relative to the text's own origin until finish() moves them into the
// rect.
struct GuiTextLayout
{
  GuiTextLayout(StdGuiTextVisual *v, float l, float t, float w, float h, E3DCOLOR c, int f, int ax, int ay) :
    visual(v), left(l), top(t), width(w), height(h), color(c), font(f), alignX(ax), alignY(ay)
  {
  }
  StdGuiTextVisual *visual;
  float left, top, width, height;
  E3DCOLOR color;
  int font, alignX, alignY;
  float penX = 0, lineY = 0, lineHeight = 0, spaceWidth = 0, ascent = 0, lineWidth = 0, firstAscent = 0;
  bool firstLine = true;
  // A negative value means no limit.
  int maxHeight = -1;
  const char *lastEnd = nullptr;
  std::vector<LineWord> words;

  // Aligns the words gathered on the line, then starts the next one. The callers pass justify as
  // true only for a wrapped line, so the last line of a paragraph is not stretched.
  void endLine(bool justify)
  {
    if (visual)
    {
      std::vector<GuiTextRun> &runs = visual->runs;
      const float room = width - lineWidth;
      if (alignX == GUI_TEXT_RIGHT || alignX == GUI_TEXT_CENTER)
      {
        // With width 200 and lineWidth 150 the words move by 50 for right and 25 for centre. A
        // single word wider than the line makes room negative and moves left, past the edge.
        const float dx = std::floor((alignX == GUI_TEXT_RIGHT ? room : room * 0.5f) + 0.5f);
        for (const LineWord &w : words)
          runs[w.run].x += dx;
      }
      else if (alignX == GUI_TEXT_JUSTIFY && justify && words.size() >= 2)
      {
        // The free room is shared between the gaps: three words and a room of 30 give a gap of 15,
        // so the second word moves by 15 and the third by 30.
        const float gap = room / float(words.size() - 1);
        if (gap > 0)
          for (size_t i = 1; i < words.size(); i++)
            runs[words[i].run].x = std::floor(runs[words[i].run].x + float(i) * gap + 0.5f);
      }
    }
    lineY += lineHeight;
    penX = lineWidth = 0;
    words.clear();
    firstLine = false;
  }

  // Puts one word on the current line, or on the next if it does not fit. False means that the
  // wrap would pass maxHeight; the word is then not placed and lastEnd still marks the word
  // before.
  bool place(const char *start, const char *end)
  {
    const int length = int(end - start);
    if (length == 0)
      return true;
    const BBox2 box = StdGuiRender::get_str_bbox(start, length);
    const float w = box.lim[1].x - box.lim[0].x;
    const float space = lineWidth > 0 ? spaceWidth : 0.f;
    if (space + w + lineWidth > width)
    {
      // Tests the top of the line about to start: with a line height of 20 and a limit of 50,
      // wraps to 20 and 40 pass and one to 60 is refused.
      if (maxHeight >= 0 && lineY + lineHeight > float(maxHeight))
        return false;
      endLine(true);
    }
    // The space goes in front of a word and not after it, so a line neither starts nor ends with
    // one and alignment sees the true width.
    if (lineWidth > 0)
    {
      penX += spaceWidth;
      lineWidth += spaceWidth;
    }
    lastEnd = end;
    if (visual)
    {
      std::string word(start, size_t(length));
      // The word loop does not break at '|', so "a|b" stays on one line and is drawn with a blank
      // in the middle.
      for (char &c : word)
        if (c == '|')
          c = ' ';
      visual->runs.push_back({color, font, penX, lineY, std::move(word)});
      words.push_back({int(visual->runs.size()) - 1, w});
    }
    penX += w;
    lineWidth += w;
    if (firstLine && ascent > firstAscent)
      firstAscent = ascent;
    return true;
  }

  // The colour tag's value: up to 8 digits over 0xFF00FFFF, red first; alpha goes to the top byte.
  static E3DCOLOR readColor(const char *&p)
  {
    uint32_t v = 0xFF00FFFFu;
    for (int n = 0; n < 8; n++, p++)
    {
      const char c = *p;
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0)
        break;
      // The first digit fills the top four bits and the eighth the lowest, so digits left out keep
      // their default. "FF8000" gives 0xFF8000FF, which is returned as 0xFFFF8000, opaque.
      const int shift = 28 - 4 * n;
      v = (v & ~(0xFu << shift)) | (uint32_t(d) << shift);
    }
    return E3DCOLOR((v >> 8) | (v << 24));
  }

  // Walks the text once. word points at the start of the pending word, or is null between words,
  // so several blanks in a row count as one.
  void run(const char *text)
  {
    lastEnd = text;
    StdGuiRender::set_font(font, 0);
    lineHeight = StdGuiRender::get_font_line_spacing(font);
    const Point2 cell = StdGuiRender::get_font_cell_size(font);
    spaceWidth = cell.x;
    ascent = cell.y;
    const char *word = nullptr;
    const char *p = text;
    bool stopped = false;
    // A pending word placed; false when the layout must stop.
    auto flush = [&](const char *end) {
      const bool ok = !word || place(word, end);
      word = nullptr;
      return ok;
    };
    while (*p && !stopped)
    {
      const char c = *p;
      // flush gets the position of the blank as the word's end, while p already moves past it.
      if (c == ' ' || c == '\t')
        stopped = !flush(p++);
      else if (c == '\n')
      {
        const bool ok = flush(p++);
        endLine(false);
        stopped = !ok;
      }
      else if (c == '<' && strncasecmp(p, "<color=#", 8) == 0)
      {
        // The pending word is placed before the colour changes, so it keeps the old one. The text
        // after the tag starts a new word.
        if (!(stopped = !flush(p)))
        {
          p += 8;
          color = readColor(p);
          // An unfinished tag may end at the terminator, which must not be stepped over.
          if (*p)
            p++; // the closing byte
        }
      }
      else if (c == '<' && strncasecmp(p, "</color>", 8) == 0)
      {
        if (!(stopped = !flush(p)))
        {
          p += 8;
          // Tags do not nest: a closing tag goes back to the base colour, not to the colour of an
          // outer tag.
          if (visual)
            color = visual->baseColor;
        }
      }
      else
      {
        if (!word)
          word = p;
        p++;
      }
    }
    if (!stopped)
    {
      flush(p);
      if (alignX == GUI_TEXT_RIGHT || alignX == GUI_TEXT_CENTER)
      {
        // endLine is wanted here just for its alignment shift. lineY must stay at the last line,
        // since finish() and the measured height count from it.
        const float keepY = lineY;
        endLine(false);
        lineY = keepY;
      }
      firstLine = false;
      words.clear();
    }
    finish();
  }

  // Turns line positions into baselines in the rect. With top 10, height 100, firstAscent 15 and
  // lines at 0, 20 and 40, the first baseline is 24 for top, 69 for bottom (the last is then 109,
  // the rect's last row) and 47 for centre.
  void finish()
  {
    if (!visual)
      return;
    float dy;
    if (alignY == GUI_TEXT_TOP)
      dy = top - 1 + firstAscent;
    else if (alignY == GUI_TEXT_BOTTOM)
      dy = top - 1 + height - lineY;
    else
      dy = top + ((height - 1 + firstAscent) - lineY) * 0.5f;
    dy = std::floor(dy + 0.5f);
    for (GuiTextRun &r : visual->runs)
    {
      r.x += left;
      r.y += dy;
    }
  }
};

// Ids count from 5 in this order, so clip is 10; the accessors below switch on these numbers.
const GuiVisualProp text_props[] = {{"baseTextColor", PROPTYPE_E3DCOLOR}, {"text", PROPTYPE_TEXT},
  {"baseFont", PROPTYPE_TEXT}, {"baseAlignX", PROPTYPE_TEXT}, {"baseAlignY", PROPTYPE_TEXT}, {"clip", PROPTYPE_BOOL}};

class StdGuiTextVisualPropertiesAccess final : public GuiOwnPropsAccess<StdGuiTextVisual>
{
public:
  explicit StdGuiTextVisualPropertiesAccess(StdGuiTextVisual *t) : GuiOwnPropsAccess(t, text_props) {}
  E3DCOLOR getColor(int i) override { return i == 5 ? v().baseColor : defaultGetColor(i); }
  bool setColor(int i, E3DCOLOR c) override
  {
    if (i != 5)
      return false;
    v().baseColor = c;
    // The runs carry their colours, so a new base colour needs a new layout.
    v().layoutValid = false;
    return true;
  }
  const char *getText(int i) override
  {
    switch (i)
    {
      case 6: return v().hasText ? v().text.c_str() : nullptr;
      case 7: return StdGuiRender::get_font_name(v().baseFont);
      case 8: return gui_text_align_name(v().alignX);
      case 9: return gui_text_align_name(v().alignY);
      default: return GuiOwnPropsAccess::getText(i);
    }
  }
  bool setText(int i, const char *s) override
  {
    switch (i)
    {
      // Returns at once because setText() drops the layout itself, and keeps it when the text is
      // unchanged.
      case 6: v().setText(s); return true;
      case 7:
      {
        const int id = StdGuiRender::get_font_id(s);
        // An unknown font name selects font 0.
        v().baseFont = id < 0 ? 0 : id;
        break;
      }
      case 8: v().alignX = gui_text_align_by_name(s); break;
      case 9: v().alignY = gui_text_align_by_name(s); break;
      default: return GuiOwnPropsAccess::setText(i, s);
    }
    v().layoutValid = false;
    return true;
  }
  bool getBool(int i) override { return i == 10 ? v().clip : GuiOwnPropsAccess::getBool(i); }
  bool setBool(int i, bool b) override
  {
    if (i != 10)
      return GuiOwnPropsAccess::setBool(i, b);
    // Clipping is tested in render(), so the layout stays valid.
    v().clip = b;
    return true;
  }
};
} // namespace

// Ignores case; a null or unknown name gives centre.
int gui_text_align_by_name(const char *name)
{
  for (int i = 0; name && i < 6; i++)
    if (strcasecmp(name, align_names[i]) == 0)
      return i;
  return GUI_TEXT_CENTER;
}

const char *gui_text_align_name(int align) { return align >= 0 && align < 6 ? align_names[align] : "???"; }

GuiTextMeasure gui_measure_multiline_text(const char *text, int font, float width, int align_x, int max_height)
{
  GuiTextLayout l(nullptr, 0, 0, width, 0, E3DCOLOR(0u), font, align_x, GUI_TEXT_TOP);
  l.maxHeight = max_height;
  const char *start = text ? text : "";
  l.run(start);
  // lineY is the top of the last line, so one more line height completes the total. The second
  // value is one past the end offset of the last placed word: if just "ab" of "ab cd" fits, it is
  // 3.
  return {l.lineY + l.lineHeight, int(l.lastEnd - start) + 1};
}

StdGuiTextVisual::StdGuiTextVisual(const char *s, E3DCOLOR base_color) :
  GuiClassVisual(CLSID_StdGuiTextVisual, "StdGuiTextVisual"), baseColor(base_color)
{
  setText(s);
}

void StdGuiTextVisual::setText(const char *s)
{
  // hasText is checked as well, so that an empty string set after null is not taken for the same
  // text.
  if (s && hasText && text == s)
    return;
  hasText = s != nullptr;
  text = s ? s : "";
  layoutValid = false;
}

void StdGuiTextVisual::layout()
{
  layoutValid = true;
  runs.clear();
  if (text.empty())
    return;
  GuiTextLayout l(this, rect.left, rect.top, rect.width, rect.height, baseColor, baseFont, alignX, alignY);
  // The spacing is read first because set_font replaces it; both are put back after the layout.
  const int previousSpacing = StdGuiRender::get_spacing();
  const int previous = StdGuiRender::set_font(baseFont, 0);
  l.run(text.c_str());
  StdGuiRender::set_font(previous, previousSpacing);
}

void StdGuiTextVisual::recalcRect(const GuiScreenInfo *screen, const GuiRect *parent_rect)
{
  // Runs hold absolute positions, so a plain move of the rect also needs a new layout.
  const float before[4] = {rect.left, rect.top, rect.width, rect.height};
  GuiVisual::recalcRect(screen, parent_rect);
  if (before[0] != rect.left || before[1] != rect.top || before[2] != rect.width || before[3] != rect.height)
    layoutValid = false;
}

void StdGuiTextVisual::render(Event &event)
{
  if (isHidden() || opacity <= 0.f)
    return;
  if (!layoutValid)
    layout();
  for (const GuiTextRun &r : runs)
  {
    // Runs are stored line by line from the top, so the first baseline below the rect ends the
    // drawing.
    if (clip && r.y >= rect.top + rect.height)
      break;
    if ((clip && r.y < rect.top) || r.text.empty())
      continue;
    StdGuiRender::set_font(r.font, 0);
    StdGuiRender::goto_xy(Point2(r.x, r.y));
    StdGuiRender::set_color(gui_opacity_color(r.color, opacity));
    StdGuiRender::draw_str(r.text.c_str(), -1);
  }
  StdGuiRender::set_font(-1, 0);
  GuiVisual::render(event);
}

PropertiesAccess *StdGuiTextVisual::getPropertiesAccess() { return own_props_access<StdGuiTextVisualPropertiesAccess>(properties, this); }
