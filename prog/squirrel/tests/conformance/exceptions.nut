// try/catch/throw: values of any type, nesting, rethrow, errors across calls and natives
try { throw "a string"; } catch (e) { print("1: " + e + "\n"); }
try { throw 42; } catch (e) { print("2: " + e + " " + typeof e + "\n"); }
try { throw { code = 7 }; } catch (e) { print("3: " + e.code + "\n"); }
class MyError { msg = null; constructor(m) { msg = m; } }
try { throw MyError("custom"); } catch (e) { print("4: " + (e instanceof MyError) + " " + e.msg + "\n"); }
try {
  try { throw "inner"; } catch (e) { print("5: caught " + e + "\n"); throw "rethrown " + e; }
} catch (e) { print("6: " + e + "\n"); }
function thrower(n) { if (n == 0) throw "deep"; return thrower(n - 1); }
try { thrower(20); } catch (e) { print("7: " + e + "\n"); }
function catchesInside() {
  try { thrower(3); } catch (e) { return "8: returned from catch " + e; }
  return "unreachable";
}
print(catchesInside() + "\n");
function returnsInTry() { try { return "9: return inside try"; } catch (e) {} }
print(returnsInTry() + "\n");
for (local i = 0; i < 3; i++) {
  try {
    if (i == 1) continue;
    if (i == 2) break;
    print("10: loop " + i + "\n");
  } catch (e) {}
}
try { print("11: no error\n"); } catch (e) { print("never\n"); }
local r = [];
foreach (x in [1, 0, 2]) {
  try { r.append(10 / x); } catch (e) { r.append(e); }
}
print("12: " + r[0] + " " + r[1] + " " + r[2] + "\n");
try { [1, 2].sort(function(a, b) { throw "from sort"; }); } catch (e) { print("13: " + e + "\n"); }
try { assert(1 == 2); } catch (e) { print("14: " + e + "\n"); }
try { compilestring("local x = ")(); } catch (e) { print("15: " + e + "\n"); }
local t = { f = function() { throw "from method"; } };
try { t.f(); } catch (e) { print("16: " + e + "\n"); }
try { throw null; } catch (e) { print("17: " + e + "\n"); }
local depth = 0;
try { try { try { throw "x"; } catch (e) { depth++; throw e; } } catch (e) { depth++; throw e; } } catch (e) { depth++; }
print("18: " + depth + "\n");
print("19: " + (function() { local v = 1; try { v = 2; throw 0; } catch (e) { v += 10; } return v; })() + "\n");
