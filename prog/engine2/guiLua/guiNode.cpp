// GUI nodes: the tree, its layout and drawing through events, visibility, modality and search.
#include "guiNames_local.h"
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <debug/mvu_fatal.h>

// Runs a tree of GUI nodes in which layout, drawing, hiding and input travel as events. A node's
// onEvent() places, draws or hit-tests the node and reaches its relatives through two hubs, upHub
// for the parent and downHub for the children. Hiding and modality work through handlers put in
// preList. Parents own their children, and the child list runs from back to front, which fixes
// both the drawing order and who is offered the mouse first. Mouse capture and keyboard focus are
// shared state, dropped when their node hides or dies.
static StaticNameIds gui_class_ids(event_handler_class_name_map());
// Statics of one unit are initialised in the order they stand, so gui_class_ids has to come before
// the ids that call it.
int CLSID_GuiOsWindow = gui_class_ids.add("CLSID_GuiOsWindow");
int CLSID_GuiNode = gui_class_ids.add("CLSID_GuiNode");
int CLSID_GuiButton = gui_class_ids.add("CLSID_GuiButton");
int CLSID_GuiTextEdit = gui_class_ids.add("CLSID_GuiTextEdit");
int CLSID_GuiVisual = gui_class_ids.add("CLSID_GuiVisual");
int CLSID_GuiRenderer = gui_class_ids.add("CLSID_GuiRenderer");
int CLSID_GuiButtonRenderer = gui_class_ids.add("CLSID_GuiButtonRenderer");

namespace
{
GuiOsWindow *main_os_window = nullptr;
GuiNode *mouse_capture = nullptr, *keyboard_focus = nullptr;
// While this is set, the two pointers above are neither read nor written; they are the fallback.
const GuiInputOwners *input_owners = nullptr;
unsigned last_node_uid = 0;

// A hidden node keeps its layout and sees nothing else.
int hidden_node_blocker(void *, Event &event, EventHandlerHub *)
{
  return event.is(RECALC_GUI_RECT_EVENT) ? CONT_HANDLING : STOP_HANDLING_FOR_NODE;
}

// Mouse and keyboard events go to the children and stop here.
int modal_delegate(void *object, Event &event, EventHandlerHub *)
{
  GuiNode *node = static_cast<GuiNode *>(object);
  if (node->isGrayed() || !(event.is(GUI_MOUSE_EVENT) || event.is(GUI_KEYBOARD_EVENT)))
    return CONT_HANDLING;
  // A zero result from the children still becomes STOP_HANDLING, so input that nobody inside took
  // does not travel on past the modal node.
  int r = node->downHub.handleEvent(event, nullptr);
  return r ? r : STOP_HANDLING;
}

void send_to_self(GuiNode &node, int event_id)
{
  Event event(event_id, &node, false);
  node.handleEvent(event, nullptr);
}
} // namespace

GuiOsWindow *get_main_gui_os_window() { return main_os_window; }
void set_main_gui_os_window(GuiOsWindow *window) { main_os_window = window; }
GuiNode *get_mouse_capture() { return input_owners ? input_owners->getMouseCapture() : mouse_capture; }
void set_mouse_capture(GuiNode *node) { input_owners ? input_owners->setMouseCapture(node) : void(mouse_capture = node); }
GuiNode *get_keyboard_focus() { return input_owners ? input_owners->getKeyboardFocus() : keyboard_focus; }
void set_keyboard_focus(GuiNode *node) { input_owners ? input_owners->setKeyboardFocus(node) : void(keyboard_focus = node); }
void set_gui_input_owners(const GuiInputOwners *owners) { input_owners = owners; }

static void give_up_capture_and_focus(GuiNode *node)
{
  if (get_mouse_capture() == node)
    set_mouse_capture(nullptr);
  if (get_keyboard_focus() == node)
    set_keyboard_focus(nullptr);
}

int GuiNodeSideHub::onEvent(Event &event)
{
  // With no parent the event simply goes unhandled, which is how a passed-up event ends at the
  // root.
  if (upward)
    return node->parent ? node->parent->handleEvent(event, this) : CONT_HANDLING;
  // The front-most (last) child first; the list may change under the handlers.
  for (int i = node->children.size() - 1; i >= 0; i--)
  {
    // A handler may have shortened the list: if five children become two while i is 4, then 3 and
    // 2 are skipped and the walk resumes at 1.
    if (i >= node->children.size())
      continue;
    if (GuiNode *child = node->children[i])
      if (int r = child->handleEvent(event, this))
        return r;
  }
  return CONT_HANDLING;
}

void sendToChildren(GuiNode &node, Event &event)
{
  // Back to front, so later children paint over earlier ones. Results are ignored, so no child can
  // keep the event from its siblings.
  for (int i = 0; i < node.children.size(); i++)
    if (GuiNode *child = node.children[i])
      child->handleEvent(event, nullptr);
}

GuiNode::GuiNode(float width_cells, float height_cells, int align) : upHub(this, true), downHub(this, false), uid(++last_node_uid)
{
  // No screen or parent is known yet, so cell-based sizes count for nothing until addChild() or
  // overrideScreen() supplies a screen and lays the node out again.
  rect.init(width_cells, height_cells, align);
}

GuiNode *GuiNode::fromLua(lua_State *) { return new GuiNode(0, 0, 5); }

GuiNode::~GuiNode()
{
  // Only a screen made by overrideScreen() belongs to the node; otherwise the pointer is borrowed
  // from the parent.
  if (ownScreen)
    delete screen;
  screen = nullptr;
  unlink();
  give_up_capture_and_focus(this);
  for (int i = 0; i < children.size(); i++)
  {
    GuiNode *child = children[i];
    // The slot and the child's parent pointer are cleared before the delete, so the child's own
    // unlink() finds no parent and does not erase from the list being walked.
    children[i] = nullptr;
    if (child)
    {
      child->parent = nullptr;
      delete child;
    }
  }
  delete_gui_visual_slots({&backVisual, &frontVisual});
  PropertiesAccess::releaseOwned(properties);
  if (name >= 0)
    gui_name_map().delRef(name);
  if (hitTester)
    hitTester->delRef();
  if (renderer)
    renderer->delRef();
}

bool GuiNode::isSubOf(int class_id) { return same_class_id(class_id, CLSID_GuiNode) || EventHandlerHub::isSubOf(class_id); }

void GuiNode::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_GuiNode);
  class_id = CLSID_GuiNode;
}

void GuiNode::pushToLua(lua_State *L) { lua_gui_push(L, this, "GuiNode"); }

int GuiNode::onEvent(Event &event)
{
  if (event.is(RECALC_GUI_RECT_EVENT))
  {
    // The node's own rectangle comes first, because its visuals and children are placed relative
    // to it.
    rect.recalc(screen, parent ? &parent->rect : nullptr);
    if (backVisual)
      backVisual->recalcRect(screen, &rect);
    if (frontVisual)
      frontVisual->recalcRect(screen, &rect);
    // Layout and drawing are handled above the grayed test, so a grayed node is still placed and
    // drawn.
    return downHub.handleEvent(event, nullptr);
  }
  if (event.is(GUI_HIDE_EVENT))
    give_up_capture_and_focus(this);
  else if (event.is(RENDER_GUI_NODE_EVENT))
  {
    if (renderer)
      renderer->render(*this, event);
    else
    {
      if (backVisual)
        backVisual->render(event);
      sendToChildren(*this, event);
      if (frontVisual)
        frontVisual->render(event);
    }
    return CONT_HANDLING;
  }
  else if (flags & FLAG_GRAYED)
    return CONT_HANDLING;
  else if (event.is(GUI_MOUSE_EVENT))
  {
    // Children are asked before the node's own hit test, so the node gets only what none of them
    // took. Without a hit tester the node itself never takes the mouse.
    if (int r = downHub.handleEvent(event, nullptr))
      return r;
    Point2 pos;
    if (hitTester && event.getMousePosition(pos) && hitTester->hitTest(*this, pos, true))
      return event.sendAsProcessMouseEvent(*this);
    return CONT_HANDLING;
  }
  return event.passUp ? upHub.handleEvent(event, nullptr) : downHub.handleEvent(event, nullptr);
}

void GuiNode::unlink()
{
  if (!parent)
    return;
  parent->removeChild(this);
  parent = nullptr;
}

void GuiNode::removeChild(GuiNode *child)
{
  // Walks backwards so that erasing does not skip an entry. The child's parent pointer is left as
  // it is; unlink() clears it.
  for (int i = children.size() - 1; i >= 0; i--)
    if (children[i] == child)
      children.erase(i);
}

void GuiNode::addChild(GuiNode *child)
{
  if (!child)
    return;
  // The tree never becomes a cycle.
  for (GuiNode *n = this; n; n = n->parent)
    if (n == child)
      return;
  // Unlinking first also covers a child that is already in this list: it leaves its old place and
  // is appended last, which is the front.
  child->unlink();
  children.append(child);
  child->parent = this;
  // The screen has to be in place before the layout event, since the recalculation reads it.
  child->setScreen(screen);
  send_to_self(*child, RECALC_GUI_RECT_EVENT);
}

void GuiNode::moveToFront()
{
  if (parent)
    parent->addChild(this);
}

void GuiNode::setScreen(GuiScreenInfo *screen_info)
{
  // A node with its own screen shields its whole subtree from changes further up.
  if (ownScreen)
    return;
  screen = screen_info;
  for (GuiNode *child : children)
    if (child)
      child->setScreen(screen_info);
}

void GuiNode::overrideScreen(int width, int height)
{
  // The copy is filled before the old screen is deleted, because screen may be that very object. A
  // width or height of zero or less keeps the current value: (800, 0) on 1920x1080 gives 800x1080.
  GuiScreenInfo *own = new GuiScreenInfo;
  if (screen)
  {
    *own = *screen;
    if (width > 0)
      own->width = width;
    if (height > 0)
      own->height = height;
  }
  else
  {
    Point2 cell = StdGuiRender::get_font_cell_size(0);
    *own = GuiScreenInfo{width, height, int(cell.x), int(cell.y)};
  }
  if (ownScreen)
    delete screen;
  ownScreen = true;
  screen = own;
  for (GuiNode *child : children)
    if (child)
      child->setScreen(own);
  send_to_self(*this, RECALC_GUI_RECT_EVENT);
}

GuiNode *GuiNode::findNode(int name_id)
{
  // Depth first, the node before its children. Ids that are not live count as equal, so searching
  // for -1 finds the first node without a live name.
  if (same_gui_name(name, name_id))
    return this;
  for (GuiNode *child : children)
    if (GuiNode *found = child ? child->findNode(name_id) : nullptr)
      return found;
  return nullptr;
}

GuiNode *GuiNode::getNode(int name_id)
{
  GuiNode *found = findNode(name_id);
  if (!found)
    MVU_FATAL("Can't find GuiNode '%s' in sub-tree of '%s'", gui_name_text(name_id), getName());
  return found;
}

GuiVisual *GuiNode::findVisual(int name_id)
{
  if (GuiVisual *v = backVisual ? backVisual->findVisual(name_id) : nullptr)
    return v;
  if (GuiVisual *v = frontVisual ? frontVisual->findVisual(name_id) : nullptr)
    return v;
  for (GuiNode *child : children)
    if (GuiVisual *v = child ? child->findVisual(name_id) : nullptr)
      return v;
  return nullptr;
}

GuiVisual *GuiNode::getVisual(int name_id)
{
  GuiVisual *found = findVisual(name_id);
  if (!found)
    MVU_FATAL("Can't find GuiVisual '%s' in sub-tree of '%s'", gui_name_text(name_id), getName());
  return found;
}

void GuiNode::setHilite(bool on, bool send)
{
  bool was = flags & FLAG_HILITED;
  // The flag changes before the event goes out, so handlers see the new state; setting the same
  // state again sends nothing.
  flags = on ? flags | FLAG_HILITED : flags & ~FLAG_HILITED;
  if (was == on || !send)
    return;
  PassUpEvent event(on ? GUI_HILITE_ON_EVENT : GUI_HILITE_OFF_EVENT, this, true);
  handleEvent(event, nullptr);
}

void GuiNode::setGrayed(bool on) { flags = on ? flags | FLAG_GRAYED : flags & ~FLAG_GRAYED; }

void GuiNode::setVisible(bool show)
{
  if (!show && !(flags & FLAG_HIDDEN))
  {
    // The hide event has to go out before the blocker is installed, which would stop it. Showing
    // mirrors this: the blocker is removed before the unhide event is sent.
    send_to_self(*this, GUI_HIDE_EVENT);
    preList.append(this, hidden_node_blocker, 8);
    flags |= FLAG_HIDDEN;
  }
  else if (show && (flags & FLAG_HIDDEN))
  {
    preList.remove(this, hidden_node_blocker);
    flags &= ~FLAG_HIDDEN;
    send_to_self(*this, GUI_UNHIDE_EVENT);
  }
}

void GuiNode::setModal(bool on)
{
  // Removing first keeps a repeated call from installing the delegate twice, and moves it back to
  // the head of the list.
  preList.remove(this, modal_delegate);
  if (on)
    preList.insertFirst(this, modal_delegate, 8);
}

PropertiesAccess *GuiNode::getPropertiesAccess()
{
  if (!properties)
  {
    properties = new GuiNodePropertiesAccess(this);
    // The node's own reference, given up in the destructor; later calls return the same accessor.
    properties->addRef();
  }
  return properties;
}

const char *GuiNode::getName() const { return gui_name_text(name); }

void GuiNode::setName(const char *text)
{
  // The new id is taken before the old one is released, so setting the same name again never drops
  // its last reference.
  int id = gui_name_map().addNameId(text);
  if (name >= 0)
    gui_name_map().delRef(name);
  name = id;
}

void GuiNode::setRenderer(GuiRenderer *r)
{
  // Referenced before the old one is released, so passing the current renderer does not destroy
  // it.
  if (r)
    r->addRef();
  if (renderer)
    renderer->delRef();
  renderer = r;
}

void GuiNode::setHittester(GuiHittester *h)
{
  if (h)
    h->addRef();
  if (hitTester)
    hitTester->delRef();
  hitTester = h;
}

void GuiNode::recalcLayout() { send_to_self(*this, RECALC_GUI_RECT_EVENT); }
