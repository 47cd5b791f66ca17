// default delegates of every type, and table delegates with metamethods
print((5).tofloat() + " " + (5.7).tointeger() + " " + (-5.7).tointeger() + " " + (65).tochar() + " " + (3).tostring() + " " + typeof (3).tostring() + "\n");
print(true.tointeger() + " " + (1.0 / 4).tostring() + "\n");
print("123".tointeger() + " " + "0x10".tointeger() + " " + "2.5".tofloat() + " " + "7".tofloat() + "\n");
print("Hello".len() + " " + "Hello".toupper() + " " + "Hello".tolower() + " " + "Hello".tostring() + "\n");
print("Hello".slice(1) + " " + "Hello".slice(1, -1) + " " + "Hello".slice(-3) + " " + "Hello"[1] + "\n");
print("banana".find("an") + " " + "banana".find("an", 2) + " " + ("banana".find("x") == null) + "\n");
local a = [3, 1, 2];
print(a.len() + " " + a.top() + "\n");
a.push(5); a.append(4);
a.extend([9, 8]);
print(a.len() + " " + a[6] + "\n");
a.insert(0, 100);
print(a[0] + " " + a.remove(0) + " " + a[0] + "\n");
a.sort();
local s = "";
foreach (v in a) s += v + " ";
print(s + "\n");
a.reverse();
print(a[0] + " " + a[a.len() - 1] + "\n");
a.resize(3);
print(a.len() + " " + a.pop() + " " + a.len() + "\n");
a.resize(4, "fill");
print(a[3] + "\n");
local sl = [0, 1, 2, 3, 4].slice(1, 3);
print(sl.len() + " " + sl[0] + sl[1] + " " + [0, 1, 2].slice(-1)[0] + "\n");
local words = ["pear", "apple", "fig"];
words.sort(function(x, y) { return x.len() <=> y.len(); });
print(words[0] + " " + words[1] + " " + words[2] + "\n");
a.clear();
print(a.len() + "\n");
local t = { x = 1 };
print(t.len() + " " + t.rawget("x") + " " + t.rawin("x") + " " + t.rawin("y") + "\n");
local rt = { inner = { v = 1 } };
local winner = rt.inner.weakref();
for (local i = 0; i < 3; i++) rt.rawget("inner");
print("rawget keeps the value: " + (winner.ref() != null) + " " + rt.inner.v + "\n");
t.rawset("y", 2);
print(t.len() + " " + t.rawdelete("y") + " " + t.len() + "\n");
t.clear();
print(t.len() + "\n");
local proto = {
  _get = function(k) { return "virtual " + k; },
  _set = function(k, v) { ::log.append("set " + k); },
  _newslot = function(k, v) { ::log.append("newslot " + k); },
  _delslot = function(k) { ::log.append("delslot " + k); },
  _add = function(o) { return "added"; },
  _typeof = function() { return "special"; },
  _tostring = function() { return "<special table>"; },
  _call = function(self, x) { return "table called with " + x; }
};
log <- [];
local obj = delegate proto : {};
print(obj.anything + "\n");
obj.missing = 5;
obj.fresh <- 1;
print(obj.fresh + "\n");
delete obj.fresh;
print(log.len() + " " + log[0] + ", " + log[1] + ", " + log[2] + "\n");
print((obj + 1) + " " + typeof obj + " " + obj + " " + obj(7) + "\n");
local f = function(a, b) { return a + b; };
print(f.call(null, 1, 2) + " " + f.acall([null, 3, 4]) + " " + typeof f.tostring() + "\n");
class K { a = 1; function m() {} static s = 2; }
print(K.rawin("a") + " " + K.rawin("m") + " " + K.rawin("zz") + " " + typeof K.instance() + "\n");
local k = K();
print(k.rawin("a") + " " + (k.getclass() == K) + " " + typeof k.tostring() + "\n");
local wr = k.weakref();
print(typeof wr + " " + (wr.ref() == k) + " " + typeof wr.weakref() + "\n");
function g() { yield 1; }
local gen = g();
print(gen.getstatus() + " " + typeof gen + "\n");
local th = newthread(function(x) { return x * 2; });
print(typeof th + " " + th.getstatus() + " " + th.call(21) + " " + th.getstatus() + "\n");
