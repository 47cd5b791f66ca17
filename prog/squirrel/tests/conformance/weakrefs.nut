// a weak reference kept in a table slot, an array element or a field reads as its target
local target = { name = "target" };
local w = target.weakref();
local t = { ref = w };
local a = [w];
class Holder { field = null; }
local h = Holder();
h.field = w;
print(t.ref.name + " " + a[0].name + " " + h.field.name + " " + t["ref"].name + "\n");
print(typeof t.ref + " " + typeof a[0] + " " + typeof h.field + " " + typeof t.rawget("ref") + "\n");
foreach (k, v in t) print("foreach over a table: " + typeof v + "\n");
foreach (k, v in a) print("foreach over an array: " + typeof v + "\n");
foreach (k, v in h) if (k == "field") print("foreach over an instance: " + typeof v + "\n");
print((t.ref == target) + " " + typeof w + "\n");
target = null;
print((t.ref == null) + " " + (a[0] == null) + " " + (h.field == null) + " " + (w.ref() == null) + "\n");
// assigning over the slot replaces the weak reference
local other = [1, 2];
t.ref = other.weakref();
print(t.ref.len() + "\n");
t.ref = 5;
print(t.ref + "\n");
// a weakly held function is called through its slot
local fn = function() { return "called through a weak reference"; };
local obj = { f = fn.weakref() };
print(obj.f() + "\n");
// class defaults, and delete gives the target
local kept = [1, 2, 3];
class WithDefault { d = null; }
WithDefault.d = kept.weakref();
print(WithDefault.d.len() + " " + WithDefault().d.len() + "\n");
local holder = { r = kept.weakref() };
print(typeof (delete holder.r) + "\n");
