// 'return f(...)' is a tail call: recursion through tail calls runs in constant stack
function countdown(n) {
  if (n == 0) return "countdown done";
  return countdown(n - 1);
}
print(countdown(100000) + "\n");
function isEven(n) { if (n == 0) return true; return isOdd(n - 1); }
function isOdd(n) { if (n == 0) return false; return isEven(n - 1); }
print(isEven(100000) + " " + isOdd(100001) + "\n");
class Summer {
  base = 0;
  function sum(n, acc) {
    if (n == 0) return acc + base;
    return this.sum(n - 1, acc + 1);
  }
}
local s = Summer();
s.base = 1;
print(s.sum(100000, 0) + "\n");
function withDefault(n, step = 2) {
  if (n <= 0) return "defaults " + n;
  return withDefault(n - step);
}
print(withDefault(200001) + "\n");
function passVargs(n, ...) {
  if (n == 0) return vargc + " " + vargv[0];
  return passVargs(n - 1, vargv[0] + 1, "extra");
}
print(passVargs(100000, 0) + "\n");
boundEnv <- { tag = "bound environment kept" };
boundFn <- (function(n) {
  if (n == 0) return tag;
  return ::boundFn(n - 1);
}).bindenv(boundEnv);
print(boundFn(100000) + "\n");
// callees that cannot take over the frame still work
function viaNative(n) { return format("native %d", n); }
print(viaNative(7) + "\n");
function gen() { yield "generator"; }
function makeGen() { return gen(); }
foreach (x in makeGen()) print(x + "\n");
class Made { v = "class call"; }
function makeInstance() { return Made(); }
print(makeInstance().v + "\n");
// inside try the frame stays: the handler catches what the callee throws
function thrower(n) { throw "thrown " + n; }
function guarded(n) {
  try {
    return thrower(n);
  } catch (e) {
    return "caught " + e;
  }
}
print(guarded(3) + "\n");
function two(a, b) { return a + b; }
function callsTwo() { return two(1); }
try { callsTwo(); } catch (e) { print(e + "\n"); }
// the value of a plain call returned later is no tail call, and the same value either way
function later() { local r = two(2, 3); return r; }
print(later() + " " + compilestring("return ::countdown(3);")() + "\n");
function returnsTernary(n) { return n > 0 ? returnsTernary(n - 1) : "ternary"; }
print(returnsTernary(100) + "\n");
