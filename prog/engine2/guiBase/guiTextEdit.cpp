// The text edit: focus by click, key handling with its own repeat timer, the caret blink, the
// text and its limit.
#include "../guiLua/guiNames_local.h"
#include <guiBase/mvu_guiTextEdit.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <hid/mvu_hid.h>
#include <workCycle/mvu_mainWindow.h>

// Edits one line of text from mouse and keyboard events and reports changes and the Enter key as
// events passed up from the widget. A click takes or drops the keyboard focus; a key press goes
// through onKeyboard() to processKey(), which edits text and cursor, and onRepeatStep() calls the
// same method again while the key is held. Both paths share currentKey, so it has to name the held
// key whenever the timer may fire. firstVisible, the first character shown, is corrected by
// scrollToCaret() and not at each edit.
static StaticNameIds text_edit_event_ids(event_class_name_map());
int GUI_TEXT_EDIT_CHANGED = text_edit_event_ids.add("GUI_TEXT_EDIT_CHANGED");
int GUI_TEXT_EDIT_ENTER_KEY = text_edit_event_ids.add("GUI_TEXT_EDIT_ENTER_KEY");

namespace
{
enum
{
  KEY_BACKSPACE = 14,
  KEY_ENTER = 28,
  KEY_PAD_ENTER = 156,
  KEY_HOME = 199,
  KEY_LEFT = 203,
  KEY_RIGHT = 205,
  KEY_END = 207,
  KEY_DELETE = 211,
};

// Time between two flips of the caret, so a full on and off cycle takes 0.5.
constexpr float BLINK_PERIOD = 0.25f;

// Makes a plain function out of a member function, since the delegate list takes a function and an
// untyped object pointer. The object has to be the GuiTextEdit given to append().
template <int (GuiTextEdit::*M)(Event &)>
int call_member(void *o, Event &e, EventHandlerHub *)
{
  return (static_cast<GuiTextEdit *>(o)->*M)(e);
}

// The advance of the text in the current font; 0 for none.
float gui_text_width(const char *text, int length)
{
  const BBox2 box = StdGuiRender::get_str_bbox(text, length);
  return box.isEmpty() ? 0.f : box.lim[1].x - box.lim[0].x;
}

// The printable character of the key on the first keyboard, 0 when there is none.
int key_char(int scan_code)
{
  IHidDevice *device = global_keyboard_driver ? global_keyboard_driver->getDevice(0) : nullptr;
  return device ? static_cast<IKeyboardDevice *>(device)->getKeyChar(scan_code, true) : 0;
}
} // namespace

GuiTextEdit &gui_text_edit_cast(GuiNode &node)
{
  return gui_rtti_cast<GuiTextEdit>(node, CLSID_GuiTextEdit, "GuiTextEdit");
}

GuiTextEdit::GuiTextEdit() : GuiNode(0, 0, 5), textColor(255, 255, 255, 255)
{
  borderX.pixels = borderY.pixels = 2;
  refreshMetrics();
}

bool GuiTextEdit::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiTextEdit) || GuiNode::isSubOf(class_id); }

void GuiTextEdit::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_GuiTextEdit);
  class_id = CLSID_GuiTextEdit;
}

void GuiTextEdit::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiTextEdit"); }

void GuiTextEdit::initControlHandlers()
{
  getEventDelegates(TIMESTEP_EVENT).append(this, call_member<&GuiTextEdit::onRepeatStep>, 8);
  getEventDelegates(GUI_PROCESS_KEYBOARD_EVENT).append(this, call_member<&GuiTextEdit::onKeyboard>, 8);
  getEventDelegates(GUI_PROCESS_MOUSE_EVENT).append(this, call_member<&GuiTextEdit::onMouse>, 8);
  getEventDelegates(TIMESTEP_EVENT).append(this, call_member<&GuiTextEdit::onBlinkStep>, 8);
  // The key may come up while the edit is hidden, with no event arriving here; a repeat left
  // running would go on typing.
  auto stop_repeat = [](void *o, Event &, EventHandlerHub *) {
    auto *edit = static_cast<GuiTextEdit *>(o);
    edit->repeatActive = edit->repeatStarted = false;
    return int(CONT_HANDLING);
  };
  getEventDelegates(GUI_HIDE_EVENT).append(this, stop_repeat, 8);
  getEventDelegates(GUI_UNHIDE_EVENT).append(this, stop_repeat, 8);
  getEventDelegates(RELEASE_KEYBOARD_FOCUS_EVENT).append(this, [](void *o, Event &, EventHandlerHub *) {
    // A key-up answers with lastKeyResult; clearing it keeps the result of a key pressed before
    // the focus was lost from being used again.
    static_cast<GuiTextEdit *>(o)->lastKeyResult = false;
    return int(CONT_HANDLING);
  }, 8);
}

// Null counts as empty text and a limit of -1 as none; other negative limits leave no text. The
// caret goes to the end and no change event is sent. firstVisible may now lie past the caret,
// which scrollToCaret() mends.
void GuiTextEdit::setText(const char *t)
{
  text = t ? t : "";
  if (maxCharCount != -1 && length() > maxCharCount)
    text.resize(maxCharCount < 0 ? 0 : size_t(maxCharCount));
  cursor = length();
  refreshMetrics();
}

void GuiTextEdit::setMaxCharCount(float count)
{
  // Fractions are dropped: 5.9 becomes 5.
  maxCharCount = int(count);
  // A copy, because setText() assigns to text and should not read from the buffer it is
  // overwriting.
  const std::string current = text;
  setText(current.c_str());
}

void GuiTextEdit::setFontByName(const char *name)
{
  // An unknown name falls back to font 0.
  int id = StdGuiRender::get_font_id(name);
  if (id < 0)
    id = 0;
  if (id != font)
  {
    font = id;
    refreshMetrics();
  }
}

// The current font is state shared with other drawing, so it is put back after the measurement.
void GuiTextEdit::refreshMetrics()
{
  const int previous = StdGuiRender::set_font(font, 0);
  ascent = StdGuiRender::get_font_cell_size(font).y;
  StdGuiRender::set_font(previous, 0);
}

void GuiTextEdit::send(int event_id)
{
  PassUpEvent event(event_id, this, true);
  handleEvent(event, nullptr);
}

int GuiTextEdit::onMouse(Event &event)
{
  auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
  if (!pc)
    return CONT_HANDLING;
  Point2 pos(0, 0);
  pc->getMousePosition(pos);
  // An event that comes from this node, or an edit without a hit tester, counts as a hit with no
  // test of the position.
  const bool hit = event.from == this || !hitTester || hitTester->hitTest(*this, pos, true);
  // Moves are taken without touching focus or capture; otherwise merely passing over the edit
  // would focus it.
  if (same_event_id(pc->inputEventId, MOUSE_MOVE_EVENT))
    return STOP_HANDLING;
  set_keyboard_focus(hit ? this : nullptr);
  set_mouse_capture(hit ? this : nullptr);
  return hit ? STOP_HANDLING : CONT_HANDLING;
}

// Returns the result of the key press for both the press and its release, so a key the edit did
// not use is reported the same way twice.
int GuiTextEdit::onKeyboard(Event &event)
{
  auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
  if (!pc)
    return CONT_HANDLING;
  currentKey = pc->buttonId;
  if (same_event_id(pc->inputEventId, KEYBOARD_DOWN_EVENT))
  {
    repeatTimer = 0;
    heldKey = currentKey;
    repeatActive = true;
    lastKeyResult = processKey();
    return lastKeyResult;
  }
  if (same_event_id(pc->inputEventId, KEYBOARD_UP_EVENT))
  {
    // Another key came up: the held one goes on repeating.
    if (pc->isKeyPressed(heldKey))
    {
      // The released key has just overwritten currentKey; without this the repeat would type that
      // key instead of the held one.
      currentKey = heldKey;
      return CONT_HANDLING;
    }
    repeatActive = repeatStarted = false;
    return lastKeyResult;
  }
  return CONT_HANDLING;
}

// Returns 1 for a key the edit took and 0 for one it did not. Editing keys count as taken even
// with nothing to do, such as backspace at the start.
int GuiTextEdit::processKey()
{
  bool changed = false;
  int result = 1;
  switch (currentKey)
  {
    case KEY_BACKSPACE:
      if (cursor > 0)
      {
        cursor--;
        // Scrolls along with the caret, so it keeps about the same place in the box.
        if (firstVisible > 0)
          firstVisible--;
        text.erase(size_t(cursor), 1);
        changed = true;
      }
      break;
    case KEY_ENTER:
    case KEY_PAD_ENTER:
      if (handleEnterKey)
        send(GUI_TEXT_EDIT_ENTER_KEY);
      // With handleEnterKey off, Enter is neither reported nor taken.
      result = handleEnterKey;
      break;
    case KEY_HOME: cursor = 0; break;
    case KEY_LEFT:
      if (cursor > 0)
      {
        cursor--;
        if (firstVisible > 0)
          firstVisible--;
      }
      break;
    case KEY_RIGHT:
      if (cursor < length())
        cursor++;
      break;
    case KEY_END: cursor = length(); break;
    case KEY_DELETE:
      if (cursor < length())
      {
        text.erase(size_t(cursor), 1);
        changed = true;
      }
      break;
    default:
    {
      const int c = key_char(currentKey);
      // A key without a character and a character over the limit are both left untaken: with limit
      // 5 and five characters typed, the next one returns 0.
      if (!c || (maxCharCount != -1 && length() >= maxCharCount))
        result = 0;
      else
      {
        text.insert(size_t(cursor), 1, char(c));
        cursor++;
        changed = true;
      }
    }
  }
  refreshMetrics();
  // Sent last, so a handler sees the finished text, caret and metrics.
  if (changed)
    send(GUI_TEXT_EDIT_CHANGED);
  return result;
}

// With delayTime 0.5, stepScroll 0.1 and frames of 0.04, the first repeat comes at 0.52 and later
// ones every third frame, at 0.12. Time over the interval is dropped, and a frame repeats the key
// at most once.
int GuiTextEdit::onRepeatStep(Event &event)
{
  if (!repeatActive)
    return CONT_HANDLING;
  const float t = repeatTimer + static_cast<TimeStepEvent &>(event).dt;
  if (t > delayTime || repeatStarted)
  {
    repeatStarted = true;
    // Steps shorter than the repeat interval gather until one passes it.
    repeatTimer = t > stepScroll ? 0 : t;
    if (t > stepScroll)
      processKey();
    return CONT_HANDLING;
  }
  repeatTimer = t;
  return CONT_HANDLING;
}

int GuiTextEdit::onBlinkStep(Event &event)
{
  float t = blinkTimer + static_cast<TimeStepEvent &>(event).dt;
  if (t >= BLINK_PERIOD)
    caretOn = !caretOn;
  // Keeps the part below one period for the next step: a frame of 0.6 flips the caret once and
  // leaves 0.1.
  while (t >= BLINK_PERIOD)
    t -= BLINK_PERIOD;
  blinkTimer = t;
  return CONT_HANDLING;
}

// Moves firstVisible in steps of four until the caret fits, and returns the width of the text
// before it. The widths are measured in the current font, so the caller has to select the edit's
// font first.
float GuiTextEdit::scrollToCaret(float inner_width, float caret_width)
{
  // With the caret at 5 and firstVisible at 14 this goes to 10, 6 and 2.
  while (cursor < firstVisible)
    firstVisible = firstVisible - 4 < 0 ? 0 : firstVisible - 4;
  float before = 0;
  if (text.empty() || inner_width == 0)
    return before;
  for (;;)
  {
    before = firstVisible == cursor ? 0 : gui_text_width(text.c_str() + firstVisible, cursor - firstVisible);
    // With characters 10 wide, a box of 100, a caret of 2 at position 12 and firstVisible 0, 122
    // does not fit; from 4 on, 82 does. The second test ends the loop in a box too narrow for even
    // the last character, where firstVisible can go no further.
    if (inner_width >= before + caret_width || firstVisible >= length() - 1)
      break;
    firstVisible += 4;
    if (firstVisible >= length())
      firstVisible = length() - 1;
  }
  return before;
}
