// The console window: the panel's Lua state and nodes, its sliding, the toggle shortcut and the
// console output through GuiConsoleList.
#include <guiLua/mvu_guiConsole.h>
#include <guiLua/mvu_luaGuiScene.h>
#include <guiLua/mvu_scriptEventHandler.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <bindLua/mvu_scriptSys.h>
#include <debug/mvu_fatal.h>
#include <memory/mvu_mem.h>
#include <nameMap/mvu_nameMap.h>
#include <lua.hpp>

namespace
{
// Runs the drop-down console panel: loads it from Lua files, slides it in and out with the time
// steps, and passes text to its list. init must run first, as it finds the nodes and hooks the
// console into their delegate lists; shutdown takes the nodes and the Lua state down again. The
// shortcut, show and hide set just a direction and a starting position, and slide does the moving.
constexpr int MAX_LINES = 100;
constexpr int GRAVE_KEY = 41;

// Ends a mouse event at the panel: STOP_HANDLING goes up through the hub unchanged.
int stop_mouse(void *, Event &, EventHandlerHub *) { return STOP_HANDLING; }

// Whether the node is the tree's root or below it, found by address.
bool in_tree(GuiNode *tree, const GuiNode *node)
{
  if (!tree || !node)
    return false;
  // Compares addresses and reads through tree alone, so node may point to something already
  // deleted.
  if (tree == node)
    return true;
  for (GuiNode *child : tree->children)
    if (in_tree(child, node))
      return true;
  return false;
}

// Has two bases, so the address of the whole object and that of its EventHandlerNode part can
// differ. Each delegate must be given the pointer its function casts back to.
class Console final : public ConsoleDriver, public EventHandlerNode
{
public:
  ~Console() override
  {
    // shutdown leaves this id in place for a later init, so its reference is given back here.
    if (toggleId >= 0)
      event_class_name_map().delRef(toggleId);
  }

  // Goes straight to onEvent, as the console has no delegate lists of its own.
  int handleEvent(Event &event, EventHandlerHub *) override { return onEvent(event); }

  void init(const char *gui_file) override
  {
    L = create_lua_state();
    if (!L)
      MVU_FATAL("cannot create LUA state for console!");
    if (!lua_run_file(L, "gui.lua"))
      MVU_FATAL("Console::init: can't load 'gui.lua'!");
    GuiNode *root = main_gui_root();
    // Without a root the script sees nil, and findNodes then ends with a fatal error.
    if (root)
      root->pushToLua(L);
    else
      lua_pushnil(L);
    lua_setglobal(L, "root_node");
    // Registered before the panel file runs, so that file can create the list.
    lua_register_gui_console_list(L);
    if (!lua_run_file(L, gui_file))
      MVU_FATAL("Console::init: can't load '%s'!", gui_file);
    findNodes(root);
    // slide_delegate casts back to Console, so it gets the plain this; forward_to_handle_event
    // needs the node part, hence the casts below.
    consoleHandler->getEventDelegates(TIMESTEP_EVENT).append(this, slide_delegate);
    consoleHandler->getEventDelegates(GUI_KEYBOARD_EVENT).append(static_cast<EventHandlerNode *>(this), forward_to_handle_event);
    // The edit line gets the console as a delegate too, so the grave key and the toggle are caught
    // before its own onEvent.
    edConsole->getEventDelegates(GUI_PROCESS_KEYBOARD_EVENT).append(static_cast<EventHandlerNode *>(this), forward_to_handle_event);
    consoleRoot->getEventDelegates(GUI_PROCESS_MOUSE_EVENT).append(this, stop_mouse);
    direction = 0;
    // Gives hide a focus to return to before show has ever run.
    savedFocus = get_keyboard_focus();
    // The height read on the next line comes from this layout.
    consoleRoot->recalcLayout();
    setOffset(-consoleRoot->rect.height);
    // Sets the outward direction; the panel already lies above the screen, so the next slide step
    // switches its visibility off.
    hide();
    if (toggleId < 0)
      toggleId = event_class_name_map().addNameId("system/toggleConsole");
    group = register_shortcut_group("system", &toggleId, 1);
    activate_shortcut_group(group);
  }

  void shutdown() override
  {
    if (group)
      unregister_shortcut_group(group);
    group = nullptr;
    // The panel's script handlers live in the state: the nodes go first, while it is still open.
    // Nodes are looked for by address only: the window may have taken them down already.
    GuiNode *root = main_gui_root();
    if (!in_tree(root, consoleRoot))
      consoleRoot = nullptr;
    // A handler below the panel is left to the panel's deletion, and a panel below the handler to
    // the handler's, so neither is deleted twice.
    if (!in_tree(root, consoleHandler) || in_tree(consoleRoot, consoleHandler))
      consoleHandler = nullptr;
    if (in_tree(consoleHandler, consoleRoot))
      consoleRoot = nullptr;
    delete consoleHandler;
    delete consoleRoot;
    if (L)
      close_gui_lua_state(L);
    L = nullptr;
    consoleRoot = consoleHandler = edConsole = savedFocus = nullptr;
    list = nullptr;
    direction = 0;
  }

  void puts(const char *text) override
  {
    if (!list)
      return;
    list->pushItem(text);
    // A loop, because one text with several line feeds adds several lines. At 101 lines the oldest
    // goes.
    while (list->count() > MAX_LINES)
      list->removeItem();
  }

  void show() override
  {
    if (!consoleRoot)
      return;
    if (!isVisible())
    {
      if (consoleHandler->parent)
        consoleHandler->parent->addChild(consoleHandler);
      consoleRoot->setVisible(true);
    }
    direction = 1;
    // Starting from the present top lets a panel caught halfway turn round without a jump.
    position = consoleRoot->rect.top;
    // Skipped when the edit line already has the focus; otherwise a second show would save it, and
    // hide would give the focus back to the edit line.
    if (get_keyboard_focus() != edConsole)
      savedFocus = get_keyboard_focus();
    set_keyboard_focus(edConsole);
  }

  // Focus returns at once, but the panel stays visible until slide has moved it out.
  void hide() override
  {
    if (!isVisible())
      return;
    direction = -1;
    position = consoleRoot->rect.top;
    set_keyboard_focus(savedFocus);
  }

  bool isVisible() override { return consoleRoot && consoleRoot->isVisible(); }
  float getHeight() override { return consoleRoot ? consoleRoot->rect.height : 0.f; }

  void setHeight(float fraction) override
  {
    if (!consoleRoot)
      return;
    consoleRoot->rect.ySize.zero();
    // The size is a percentage: 0.5 gives 50. The other size terms are cleared first so they add
    // nothing.
    consoleRoot->rect.ySize.screenHeight = fraction * 100;
    consoleRoot->recalcLayout();
  }

  void saveToFile(const char *) override {}

  void getLines(ConsoleStrList &lines) override
  {
    // Frees what the caller's list held, then fills it with copies, which belong to the caller.
    console_free_strings(lines);
    if (list)
      for (int i = 0; i < list->count(); i++)
        lines.append(clone_string(list->item(i), string_allocator));
  }

  void setLines(const ConsoleStrList &lines) override
  {
    if (list)
      list->setItems(lines);
  }

  // The toggle shortcut, and the grave key kept out of the edit line.
  int onEvent(Event &event)
  {
    const int id = find_shortcut_for_event(event);
    const bool toggle = id >= 0 && same_event_id(id, toggleId);
    // The lookup returns the id with a reference, dropped after the comparison that still needs
    // it.
    if (id >= 0)
      event_class_name_map().delRef(id);
    if (toggle)
    {
      // While the panel slides out it is still visible but the direction is -1, so the toggle
      // brings it back in.
      if (direction > 0 || (direction == 0 && isVisible()))
        console::hide();
      else
        console::show();
      return STOP_HANDLING;
    }
    auto *pc = dynamic_cast<StdPcInputEvent *>(&event);
    // Also stops grave key events that are not the shortcut itself, such as the release.
    return pc && pc->buttonId == GRAVE_KEY && is_key_event(*pc) ? STOP_HANDLING : CONT_HANDLING;
  }

  // Moves the top edge between -height and 0. With height 300, speed 600 and dt 0.1 a panel coming
  // in goes from -300 to -240, and the step that would pass 0 is cut to 0.
  void slide(float dt)
  {
    if (!isVisible() || direction == 0)
      return;
    position += direction * console::get_speed() * dt;
    const float height = consoleRoot->rect.height;
    if (direction < 0 && position <= -height)
    {
      position = -height;
      direction = 0;
      // Hidden at the end of the way out, so the movement itself can be seen.
      consoleRoot->setVisible(false);
    }
    else if (direction > 0 && position >= 0)
      position = 0, direction = 0;
    setOffset(position);
  }

  lua_State *L = nullptr;
  GuiNode *consoleRoot = nullptr, *consoleHandler = nullptr, *edConsole = nullptr, *savedFocus = nullptr;
  GuiConsoleList *list = nullptr;
  int toggleId = -1;
  ShortcutGroup *group = nullptr;
  // 1 while sliding in, -1 while sliding out, 0 at rest.
  int direction = 0;
  // Top edge in pixels, followed by slide and copied into the layout by setOffset.
  float position = 0;

private:
  static int slide_delegate(void *console, Event &event, EventHandlerHub *)
  {
    if (auto *step = dynamic_cast<TimeStepEvent *>(&event))
      static_cast<Console *>(console)->slide(step->dt);
    // Lets the other time step receivers have the event as well.
    return CONT_HANDLING;
  }

  static bool is_key_event(const StdPcInputEvent &pc)
  {
    return same_event_id(pc.inputEventId, KEYBOARD_DOWN_EVENT) || same_event_id(pc.inputEventId, KEYBOARD_UP_EVENT) ||
           same_event_id(pc.inputEventId, KEYBOARD_REPEAT_EVENT);
  }

  // Needs consoleRoot. Clears the other offset terms, so the pixels alone place the panel.
  void setOffset(float y)
  {
    consoleRoot->rect.yOffset.zero();
    consoleRoot->rect.yOffset.pixels = y;
    consoleRoot->recalcLayout();
  }

  void findNodes(GuiNode *root)
  {
    static const int ids[4] = {gui_name_map().addNameId("consoleRoot"), gui_name_map().addNameId("consoleHandler"),
      gui_name_map().addNameId("edConsole"), gui_name_map().addNameId("lstConsole")};
    if (!root)
      MVU_FATAL("Can't find GuiNode '%s' in sub-tree of '%s'", "consoleRoot", "");
    consoleRoot = root->getNode(ids[0]);
    consoleHandler = root->getNode(ids[1]);
    edConsole = root->getNode(ids[2]);
    GuiNode *found = root->findNode(ids[3]);
    // The type is checked before the cast. A missing or different node leaves list null, which
    // puts, getLines and setLines accept.
    list = found && found->isSubOf(CLSID_GuiConsoleList) ? static_cast<GuiConsoleList *>(found) : nullptr;
  }
};

Console &console_object()
{
  // Made on the first call, so it does not depend on the order of static initialisation between
  // source files.
  static Console console;
  return console;
}
} // namespace

ConsoleDriver *get_gui_console() { return &console_object(); }
int gui_console_direction() { return console_object().direction; }
float gui_console_position() { return console_object().position; }
// Null before init and after shutdown, like the two below.
GuiNode *gui_console_root() { return console_object().consoleRoot; }
GuiNode *gui_console_edit() { return console_object().edConsole; }
GuiConsoleList *gui_console_list() { return console_object().list; }
