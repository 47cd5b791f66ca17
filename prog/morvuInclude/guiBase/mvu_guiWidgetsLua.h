// The Lua classes of the widgets (GuiButton, GuiTextEdit, GuiVisualListExt, GuiVisualList, GuiSlider,
// GuiNodeList, GuiPropEdit, GuiHierList, GuiFileList) and of their five standard renderers,
// registered by the GUI's registration entry at their places; and the navigation key numbers
// DKEY_* with the handling codes in the table `gui`.
#pragma once
#include <guiLua/mvu_luaGuiClass.h>

extern const LuaGuiClass lua_gui_button_class, lua_gui_text_edit_class, lua_gui_visual_list_ext_class, lua_gui_visual_list_class,
  lua_gui_slider_class, lua_gui_node_list_class, lua_gui_prop_edit_class, lua_gui_hier_list_class, lua_gui_file_list_class,
  lua_std_gui_button_renderer_class, lua_std_gui_visual_list_renderer_class, lua_std_gui_text_edit_renderer_class,
  lua_std_gui_slider_renderer_class, lua_std_gui_node_list_renderer_class;

void lua_register_gui_widget_constants(lua_State *L);
