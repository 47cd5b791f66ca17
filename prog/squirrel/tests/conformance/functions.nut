// functions, recursion, free variables, varargs, default parameters, call/pcall/acall, bindenv
function add(a, b) { return a + b; }
print(add(2, 3) + "\n");
function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); }
print(fact(10) + "\n");
local sq = function(x) { return x * x; };
print(sq(7) + "\n");
local base = 100;
local addBase = function(x) : (base) { return x + base; };
base = 0;
print(addBase(5) + "\n");
local function localFn(x) { return "local " + x; }
print(localFn(1) + "\n");
function count(...) { return vargc; }
print(count() + " " + count(1) + " " + count(1, 2, 3) + "\n");
function joinAll(sep, ...) {
  local s = "";
  for (local i = 0; i < vargc; i++) s += (i ? sep : "") + vargv[i];
  return s;
}
print(joinAll("-", "a", "b", "c") + "\n");
function withDefaults(a, b = 2, c = "three") { return a + " " + b + " " + c; }
print(withDefaults(1) + " | " + withDefaults(1, 5) + " | " + withDefaults(1, 5, 6) + "\n");
function noReturn() {}
print(noReturn() + "\n");
function early(x) { if (x) return "early"; return "late"; }
print(early(true) + " " + early(false) + "\n");
local obj = { val = 7, get = function() { return val; } };
print(obj.get() + "\n");
function getVal() { return this.val; }
print(getVal.call({ val = "via call" }) + "\n");
print(add.call(null, 10, 20) + " " + add.acall([null, 1, 2]) + "\n");
print(add.pcall(null, 3, 4) + " " + add.pacall([null, 5, 6]) + "\n");
local env = { val = "bound" };
local bound = getVal.bindenv(env);
print(bound() + "\n");
local other = { val = "other", f = bound };
print(other.f() + "\n");
function outer() {
  local inner = function(n) { return n * 2; };
  return inner(21);
}
print(outer() + "\n");
function makeCounter(start) {
  local state = { n = start };
  return function() : (state) { state.n++; return state.n; };
}
local c = makeCounter(5);
c();
print(c() + "\n");
function recurse(n) { return n == 0 ? 0 : 1 + recurse(n - 1); }
print(recurse(500) + "\n");
val <- "root value";
function readsRoot() { return val; }
print(readsRoot() + "\n");
print(readsRoot.call({ val = "table value" }) + "\n");
local infos = add.getinfos();
print(infos.name + " " + infos.parameters.len() + " " + infos.native + "\n");
print(print.getinfos().native + "\n");
function applyTwice(f, x) { return f(f(x)); }
print(applyTwice(sq, 3) + "\n");
