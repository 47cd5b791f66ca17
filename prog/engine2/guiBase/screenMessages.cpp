// On-screen messages: at most 16 lines in the top-left corner, each fading out over a few seconds
// unless its keep-alive callback holds it; drawn with a one-pixel shadow over everything else.
#include <guiBase/mvu_stdGuiRender.h>

#include <string>
#include <vector>

namespace
{
// Messages sit in one vector, oldest first, which adding, ageing and drawing share. A keep-alive
// callback is called with true to ask whether its message stays, and with false when
// remove_message takes the message out.
constexpr size_t MAX_MESSAGES = 16;
constexpr float AGEING_STEP = 0.1f, FADE_PER_SECOND = 0.15f;

struct Message
{
  std::string text;
  E3DCOLOR color;
  ScreenMessageKeepAlive callback;
  int argument;
  float fade;
};

std::vector<Message> messages;
float accumulated = 0;
Point2 origin(20, 20);
int font_id = 0;

void remove_message(size_t i)
{
  // Called before the erase, while the pointer it gets still refers to the message.
  if (messages[i].callback)
    messages[i].callback(false, &messages[i]);
  messages.erase(messages.begin() + std::ptrdiff_t(i));
}

size_t oldest_without_callback()
{
  for (size_t i = 0; i < messages.size(); i++)
    if (!messages[i].callback)
      return i;
  // If each message has a callback, the oldest goes.
  return 0;
}

void draw_line(const std::string &text, float x, float y, E3DCOLOR color)
{
  StdGuiRender::goto_xy(Point2(x, y));
  StdGuiRender::set_color(color);
  StdGuiRender::draw_str(text.c_str());
}
} // namespace

void add_screen_message(const char *text, ScreenMessageKeepAlive keepAlive, int argument, E3DCOLOR color)
{
  if (messages.size() >= MAX_MESSAGES)
    remove_message(oldest_without_callback());
  messages.push_back({text ? text : "", color, keepAlive, argument, 1.0f});
}

void act_screen_messages(float dt)
{
  accumulated += dt;
  // Time is collected and applied in steps of at least 0.1 s; at 0.15 per second a full fade takes
  // about 6.7 s.
  if (accumulated < AGEING_STEP)
    return;
  // Runs backwards, so an erase moves just the messages already visited.
  for (size_t i = messages.size(); i-- > 0;)
  {
    Message &m = messages[i];
    if (m.callback && m.callback(true, &m))
      m.fade = 1.0f;
    else if ((m.fade -= FADE_PER_SECOND * accumulated) < 0)
      remove_message(i);
  }
  accumulated = 0;
}

void draw_screen_messages()
{
  if (messages.empty() || StdGuiRender::get_font_count() == 0)
    return;
  // A frame begun by the caller is left open for it.
  const bool ownFrame = !StdGuiRender::is_render_started();
  if (ownFrame)
    StdGuiRender::start_render(0, 0);
  StdGuiRender::set_font(font_id, 0);
  const float h = StdGuiRender::get_font_cell_size(font_id).y;
  for (size_t i = 0; i < messages.size(); i++)
  {
    const Message &m = messages[i];
    if (m.text.empty())
      continue;
    const float y = float(int(h * 1.5f * float(i) + origin.y)), x = float(int(origin.x));
    // Opaque down to 0.75; a fade of 0.5 then gives 127.
    const uint32_t alpha = m.fade > 0.75f ? 255u : uint32_t(int(m.fade * 255));
    draw_line(m.text, x + 1, y + 1, E3DCOLOR(alpha << 24));
    draw_line(m.text, x, y, E3DCOLOR((m.color.u & 0xFFFFFFu) | alpha << 24));
  }
  if (ownFrame)
    StdGuiRender::end_render();
}

void clear_screen_messages()
{
  messages.clear();
  messages.shrink_to_fit();
  origin = Point2(20, 20);
  font_id = 0;
  accumulated = 0;
}

int get_screen_message_count() { return int(messages.size()); }
// A bad index throws, and the text pointer lasts until the message list changes.
const char *get_screen_message_text(int index) { return messages.at(size_t(index)).text.c_str(); }
float get_screen_message_fade(int index) { return messages.at(size_t(index)).fade; }
