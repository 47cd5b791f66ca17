// reference counting frees at once; the collector frees cycles; weak references are cleared
local t = { v = 1 };
local wt = t.weakref();
print(typeof wt + " " + wt.ref().v + "\n");
t = null;
print("acyclic freed at once: " + (wt.ref() == null) + "\n");
local a = { name = "a" };
local b = { name = "b", other = a };
a.other <- b;
local wa = a.weakref();
a = null;
b = null;
print("cycle alive before collect: " + (wa.ref() != null) + "\n");
local freed = collectgarbage();
print("collected something: " + (freed >= 2) + "\n");
print("cycle cleared: " + (wa.ref() == null) + "\n");
class Node { next = null; payload = null; constructor(p) { payload = p; } }
local n1 = Node("one"), n2 = Node("two");
n1.next = n2;
n2.next = n1;
local wn = n1.weakref();
n1 = null;
n2 = null;
collectgarbage();
print("instance cycle cleared: " + (wn.ref() == null) + "\n");
local arr = [];
arr.append(arr);
local warr = arr.weakref();
arr = null;
collectgarbage();
print("self-referencing array cleared: " + (warr.ref() == null) + "\n");
local keep = { data = [1, 2, 3] };
keep.self <- keep;
local wk = keep.weakref();
collectgarbage();
print("reachable cycle kept: " + (wk.ref() != null) + " " + wk.ref().data.len() + "\n");
print("numbers are their own weakref: " + (5).weakref() + " " + typeof "str".weakref() + "\n");
local f = function() { return 1; };
local wf = f.weakref();
f = null;
print("closure weakref cleared: " + (wf.ref() == null) + "\n");
local holder = {};
local w2 = holder.weakref();
local w3 = holder.weakref();
print("same weakref object: " + (w2 == w3) + "\n");
holder = null;
print("both cleared: " + (w2.ref() == null) + " " + (w3.ref() == null) + "\n");
function makeCycleInGenerator() {
  local g = { n = 0 };
  g.me <- g;
  yield g.weakref();
}
local gen = makeCycleInGenerator();
local wg = resume gen;
gen = null;
collectgarbage();
print("generator state collected: " + (wg.ref() == null) + "\n");
local list = null;
for (local i = 0; i < 1000; i++) { local x = { prev = list }; x.me <- x; list = x; }
local wl = list.weakref();
list = null;
collectgarbage();
print("long cyclic chain cleared: " + (wl.ref() == null) + "\n");
// acyclic garbage never waits for the collector, however deep or mixed
class Leaf { v = null; constructor(x) { v = x; } }
local tree = { list = [Leaf(1), { inner = Leaf(2) }], f = function() { return 1; } };
local wleaf = tree.list[1].inner.weakref(), wfun = tree.f.weakref();
tree = null;
print("nested acyclic freed at once: " + (wleaf.ref() == null) + " " + (wfun.ref() == null) + "\n");
function holdsLocal() { local t = { big = array(10) }; yield t.weakref(); }
local g2 = holdsLocal();
local wt2 = resume g2;
g2 = null;
print("suspended generator's locals freed with it: " + (wt2.ref() == null) + "\n");
