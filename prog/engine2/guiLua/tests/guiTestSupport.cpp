// The bindings' link needs the GUI registration entry, which is not built yet.
struct lua_State;
int __registerGUIFunctions(lua_State *) { return 0; }
