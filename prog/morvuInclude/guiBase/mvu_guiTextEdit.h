// GuiTextEdit: the single-line text field, which takes the keyboard focus when clicked, edits its
// text at a caret, repeats a held key on its own timer and reports changes and Enter as events;
// StdGuiTextEditRenderer draws it clipped to its borders, scrolled to keep the caret in view.
// Main thread only.
#pragma once
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <math/mvu_math3d.h>
#include <string>

extern int GUI_TEXT_EDIT_CHANGED, GUI_TEXT_EDIT_ENTER_KEY;

class GuiTextEdit : public GuiNode
{
public:
  GuiTextEdit();
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "GuiTextEdit"; }
  void pushToLua(lua_State *L) override;
  void initControlHandlers() override;
  // 8 textColor, 9 text, 10 font, 11 borderX, 12 borderY, 13 delayTime, 14 stepScroll,
  // 15 centerAligned, 16 maxCharCount, 17 handleEnterKey after the node's eight.
  PropertiesAccess *getPropertiesAccess() override;

  // Cut to maxCharCount, the caret at the end; sends nothing.
  void setText(const char *text);
  const char *getText() const { return text.c_str(); }
  int length() const { return int(text.size()); }
  // Truncated toward zero; the current text is applied again under the new limit.
  void setMaxCharCount(float count);
  // A name no loaded font has selects font 0.
  void setFontByName(const char *name);
  // Keeps the caret in the inner width: moves firstVisible in steps of four. The width before
  // the caret is returned.
  float scrollToCaret(float inner_width, float caret_width);

  int cursor = 0, firstVisible = 0, font = 0;
  E3DCOLOR textColor;
  GuiDistance borderX, borderY;
  bool centerAligned = false, handleEnterKey = false, caretOn = true;
  int maxCharCount = -1; // -1: no limit
  float delayTime = 0.5f, stepScroll = 0.033f;
  float ascent = 0; // of the font, refreshed with the text

private:
  int onKeyboard(Event &event);
  int onMouse(Event &event);
  int onRepeatStep(Event &event);
  int onBlinkStep(Event &event);
  int processKey();
  void refreshMetrics();
  void send(int event_id);

  std::string text;
  float blinkTimer = 0, repeatTimer = 0;
  bool repeatActive = false, repeatStarted = false, lastKeyResult = false;
  int currentKey = 0, heldKey = 0;
};

class StdGuiTextEditRenderer : public GuiRenderer
{
public:
  const char *getClassName() override { return "StdGuiTextEditRenderer"; }
  void render(GuiNode &node, Event &event) override;
  void pushToLua(lua_State *L) override;

  unsigned char caretChar = '_';
};

// The edit a node stands for, or the fatal RTTI_cast message.
GuiTextEdit &gui_text_edit_cast(GuiNode &node);
