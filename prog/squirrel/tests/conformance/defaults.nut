// default parameter values are expressions of the enclosing function, evaluated when the closure is made
local n = 10;
function f(a, b = null, c = 1 + 2, d = [], e = n * 2, g = n > 5 ? "big" : "small") {
  d.append(a);
  return a + " " + b + " " + c + " " + d.len() + " " + e + " " + g;
}
print(f(1) + "\n");
print(f(2) + "\n");
print(f(3, "b", "c", [], 0, "given") + "\n");
n = 1;
print(f(4) + "\n");
try { f(); } catch (e) { print(e + "\n"); }
// each closure made gets values of its own
function maker(v) { return function(x = v * 2, y = { v = v }) { return x + " " + y.v; }; }
print(maker(1)() + ", " + maker(5)() + ", " + maker(5)(7) + "\n");
local lens = [];
for (local i = 0; i < 3; i++) {
  local g = function(x = []) { x.append(1); return x.len(); };
  lens.append(g());
  lens.append(g());
}
foreach (l in lens) print(l + " ");
print("\n");
// a call in a default runs once, when the function is made
counter <- 0;
function nextValue() { return ++::counter; }
function h(a = nextValue()) { return a; }
print(h() + " " + h() + " " + counter + "\n");
function withCallback(cb = function() { return "default callback"; }, t = { k = "table" }) { return cb() + " " + t.k; }
print(withCallback() + "\n");
class C {
  prefix = "p";
  function m(a = "x" + "y", b = ::counter + 100) { return prefix + a + b; }
}
print(C().m() + " " + C().m("z", 0) + "\n");
local anon = function(a, b = "second", ...) { return a + " " + b + " " + vargc; };
print(anon(1) + ", " + anon(1, 2, 3, 4) + "\n");
local holder = { m = function(a = this) { return (a == ::getroottable()) + " " + (a == this); } };
print(holder.m() + "\n");
function tryCompile(src) {
  try { compilestring(src, "snippet"); return "compiled"; } catch (e) { return e; }
}
print(tryCompile("function bad(a = 1, b) {}") + "\n");
print(tryCompile("function ok(a = [1, 2].len(), b = (3)) {}") + "\n");
print(tryCompile("function broken(a = ) {}") + "\n");
