// The script system links against the GUI's registration entry and screen messages, which are not
// built yet; the tests stand in for both.
#include <math/mvu_math3d.h>

struct lua_State;
int __registerGUIFunctions(lua_State *) { return 0; }
void add_screen_message(const char *, bool (*)(bool, void *), int, E3DCOLOR) {}
