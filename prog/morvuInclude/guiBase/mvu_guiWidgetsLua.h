// The Lua classes of the widgets (GuiButton, GuiSlider, GuiVisualList, GuiVisualListExt and their
// standard renderers) and the navigation key numbers DKEY_* with the handling codes in the table
// `gui`.
#pragma once
struct lua_State;

void lua_register_gui_widget_classes(lua_State *L);
