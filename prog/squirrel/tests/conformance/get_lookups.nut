// Every way a read can end: found in the slot, a delegate, _get, the default delegate, the root
// table, or not at all, and which error a failed read raises.
rootOnly <- "root";
log <- [];
probe <- delegate { _get = function(k) { ::log.append(k); if (k == "fromGet") return "got"; throw null; } }
                       : { own = "own" };
chained <- delegate (delegate { deep = "deep" } : { mid = "mid" }) : { top = "top" };
raising <- delegate { _get = function(k) { throw "bad " + k; } } : {};
erring <- delegate { _get = function(k) { return ::nosuchfunction(k); } } : {};
helper <- function(k) { throw null; };
nested <- delegate { _get = function(k) { if (k == "n") return 9; return ::helper(k); } } : {};
trapped <- delegate { _get = function(k) { try { throw null; } catch (e) { return "caught " + e; } } } : {};
trappedCallee <- delegate { _get = function(k) { try { ::helper(k); } catch (e) { return "callee " + e; } } } : {};
viaNative <- delegate { _get = function(k) { [2, 1].sort(function(a, b) { throw null; }); return "unreached"; } } : {};
outer <- delegate { _get = function(k) { local n = ::probe.len(); return "outer " + k + " " + n; } } : {};
class Base { bval = "base"; static sval = "static"; function bm() { return "bm"; } }
class Derived extends Base {
  dval = "derived";
  function _get(k) { ::log.append("D:" + k); if (k == "virt") return "virtual"; throw null; }
  function readRoot() { return rootOnly; }
  function readMissing() { return notAnywhere; }
}
class Strict { function _get(k) { throw "strict " + k; } function use() { return rootOnly; } }
class Quiet { function _get(k) { return null; } }
inst <- Derived();
local cases = [
  ["table slot", function() { return probe.own; }],
  ["_get value", function() { return probe.fromGet; }],
  ["_get throws null", function() { return probe.missing; }],
  ["_get throws null, default delegate", function() { return probe.len(); }],
  ["_get throws null, integer key", function() { return probe[3]; }],
  ["delegate chain near", function() { return chained.mid; }],
  ["delegate chain far", function() { return chained.deep; }],
  ["delegate chain missing", function() { return chained.none; }],
  ["delegate chain, default delegate", function() { return chained.len(); }],
  ["_get raises", function() { return raising.x; }],
  ["_get raises, default delegate name", function() { return raising.len; }],
  ["_get errs inside", function() { return erring.y; }],
  ["_get helper throws null", function() { return nested.z; }],
  ["_get helper value", function() { return nested.n; }],
  ["_get catches its own null", function() { return trapped.q; }],
  ["_get catches a callee's null", function() { return trappedCallee.q; }],
  ["_get throws null from a native's callback", function() { return viaNative.q; }],
  ["_get whose own read misses in another _get", function() { return outer.q; }],
  ["raw get misses", function() { return probe.rawget("missing"); }],
  ["in with _get", function() { return ("fromGet" in probe) + " " + ("own" in probe); }],
  ["instance field", function() { return inst.dval; }],
  ["instance base field", function() { return inst.bval; }],
  ["instance static", function() { return inst.sval; }],
  ["instance method", function() { return inst.bm(); }],
  ["instance _get value", function() { return inst.virt; }],
  ["instance _get throws null", function() { return inst.absent; }],
  ["instance default delegate", function() { return typeof inst.getclass(); }],
  ["instance reads root through this", function() { return inst.readRoot(); }],
  ["instance misses everywhere", function() { return inst.readMissing(); }],
  ["instance _get raises on a root read", function() { return Strict().use(); }],
  ["instance _get returns null", function() { return Quiet().anything; }],
  ["class member", function() { return Derived.dval; }],
  ["class static", function() { return Derived.sval; }],
  ["class missing", function() { return Derived.nothing; }],
  ["class default delegate", function() { return typeof Derived.instance(); }],
  ["array element", function() { return [1, 2, 3][1]; }],
  ["array float index", function() { return [1, 2, 3][2.5]; }],
  ["array past end", function() { return [1, 2, 3][3]; }],
  ["array negative", function() { return [1, 2, 3][-1]; }],
  ["array string key", function() { return [1, 2]["x"]; }],
  ["array default delegate", function() { return [1, 2].len(); }],
  ["string char", function() { return "abc"[1]; }],
  ["string past end", function() { return "abc"[3]; }],
  ["string negative", function() { return "abc"[-1]; }],
  ["string default delegate", function() { return "abc".len(); }],
  ["string missing member", function() { return "abc".nothing; }],
  ["integer default delegate", function() { return (5).tofloat(); }],
  ["integer missing member", function() { return (5).nothing; }],
  ["null indexed", function() { return null.x; }],
  ["root fallback from a closure", function() { return rootOnly; }],
];
foreach (c in cases) {
  log.clear();
  local r;
  try { r = "= " + c[1](); } catch (e) { r = "! " + e; }
  local tried = "";
  foreach (k in log) tried += (tried == "" ? " (_get: " : ",") + k;
  if (tried != "") tried += ")";
  print(c[0] + " " + r + tried + "\n");
}
// a failed read leaves no error behind for the next one
try { probe.missing; } catch (e) { print("first " + e + "\n"); }
print("after " + probe.own + "\n");
