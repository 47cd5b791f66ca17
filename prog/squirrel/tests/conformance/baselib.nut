// the base library: root and constant tables, assert, type, compilestring, array, stack infos
print(type(1) + " " + type("s") + " " + type(null) + " " + type(print) + " " + type([]) + "\n");
print((getroottable() == ::getroottable()) + " " + ("print" in getroottable()) + "\n");
print(typeof _version_ + " " + _charsize_ + "\n");
local a = array(3, "x");
print(a.len() + " " + a[2] + " " + array(2).len() + " " + array(2)[0] + "\n");
local f = compilestring("return 40 + 2;");
print(f() + "\n");
local named = compilestring("function whereAmI() { return getstackinfos(1).src; } return whereAmI();", "snippet.nut");
print(named() + "\n");
function info() {
  local here = 12;
  local s = getstackinfos(1);
  return s.func + " " + s.line + " " + s.locals.here;
}
print(info() + "\n");
print((getstackinfos(100) == null) + "\n");
try { assert(false); } catch (e) { print(e + "\n"); }
assert(true);
print("assert passed\n");
local myRoot = { print = print, marker = "new root" };
local oldRoot = setroottable(myRoot);
print(::marker + "\n");
setroottable(oldRoot);
print(("marker" in getroottable()) + "\n");
const BASE_C = 5;
local consts = getconsttable();
print(consts.BASE_C + "\n");
local oldConsts = setconsttable({ OTHER = 7 });
print(compilestring("return OTHER;")() + "\n");
setconsttable(oldConsts);
print(compilestring("return BASE_C;")() + "\n");
print((collectgarbage() >= 0) + "\n");
try { compilestring(5); } catch (e) { print(e + "\n"); }
try { array("x"); } catch (e) { print(e + "\n"); }
try { print(); } catch (e) { print("print() " + e + "\n"); }
local t = { parentValue = "from parent" };
local child = delegate t : { function readParent() { return parent.parentValue; } };
print(child.readParent() + "\n");
// the debug hook sees calls, lines and returns
::events <- [];
function hook(type, src, line, fn) { ::events.append(type.tochar() + ":" + fn + ":" + line); }
function work(x) {
  local y = x * 2;
  return y + 1;
}
setdebughook(hook);
work(3);
setdebughook(null);
work(4);
foreach (e in events) print(e + "\n");
