// classes, constructors, inheritance, static members, attributes, instanceof, metamethods
class Point {
  x = 0;
  y = 0;
  constructor(ax, ay) { x = ax; y = ay; }
  function length2() { return x * x + y * y; }
  function _tostring() { return "Point(" + x + ", " + y + ")"; }
  function _add(o) { return Point(x + o.x, y + o.y); }
  function _sub(o) { return Point(x - o.x, y - o.y); }
  function _mul(k) { return Point(x * k, y * k); }
  function _div(k) { return Point(x / k, y / k); }
  function _modulo(k) { return Point(x % k, y % k); }
  function _unm() { return Point(-x, -y); }
  function _cmp(o) { return length2() <=> o.length2(); }
}
local p = Point(3, 4);
print(p + " " + p.length2() + "\n");
print((p + Point(1, 1)) + " " + (p - Point(1, 1)) + " " + (p * 2) + " " + (p / 2) + " " + (p % 2) + " " + (-p) + "\n");
print((Point(1, 1) < Point(2, 2)) + " " + (Point(5, 5) > Point(1, 1)) + " " + (Point(1, 0) <= Point(0, 1)) + "\n");
class Base {
  name = "base";
  static kind = "static kind";
  constructor() { log.append("Base.constructor"); }
  function who() { return "I am " + name; }
  function over() { return "Base.over"; }
}
log <- [];
class Derived extends Base {
  extra = 42;
  constructor() { Base.constructor.call(this); log.append("Derived.constructor"); name = "derived"; }
  function over() { return "Derived.over then " + Base.over.call(this); }
}
local d = Derived();
print(d.who() + " | " + d.over() + " | " + d.extra + "\n");
print(log[0] + ", " + log[1] + "\n");
print(Derived.kind + " " + d.kind + "\n");
print((d instanceof Derived) + " " + (d instanceof Base) + " " + (p instanceof Base) + "\n");
print((d.getclass() == Derived) + " " + typeof d + " " + typeof Derived + "\n");
local plain = Base();
plain.name = "renamed";
print(plain.who() + " " + Base().who() + "\n");
class Counter {
  static total = [0];
  constructor() { total[0]++; }
}
Counter(); Counter(); Counter();
print("counted " + Counter.total[0] + "\n");
class Described </ version = 2, author = "me" /> {
  </ min = 0, max = 10 /> level = 5;
  </ hidden = true /> function secret() { return "s"; }
  plain = 1;
}
local ca = Described.getattributes(null);
print(ca.version + " " + ca.author + "\n");
local la = Described.getattributes("level");
print(la.min + " " + la.max + " " + Described.getattributes("secret").hidden + " " + Described.getattributes("plain") + "\n");
Described.setattributes("plain", { note = "set later" });
print(Described.getattributes("plain").note + "\n");
local fields = [];
foreach (k, v in Point) if (k == "x" || k == "y") fields.append(k + "=" + v);
fields.sort();
print(fields[0] + " " + fields[1] + "\n");
local inst = Described.instance();
print(inst.level + " " + inst.plain + "\n");
class WithGetSet {
  store = null;
  constructor() { store = {}; }
  function _get(key) { if (key in store) return store[key]; throw null; }
  function _set(key, value) { store[key] <- value; }
}
local w = WithGetSet();
w.anything = "dynamic";
print(w.anything + " " + ("anything" in w.store) + "\n");
try { print(w.missing); } catch (e) { print("missing: " + e + "\n"); }
class Callable { function _call(original, a, b) { return "called with " + a + "," + b; } }
local cc = Callable();
print(cc(1, 2) + "\n");
class Typed { function _typeof() { return "MyType"; } }
print(typeof Typed() + "\n");
class Cloned { v = 0; function _cloned(original) { v = original.v + 1; } }
local orig = Cloned();
orig.v = 10;
print((clone orig).v + "\n");
class Iter {
  items = null;
  constructor() { items = ["p", "q", "r"]; }
  function _nexti(prev) {
    if (prev == null) return 0;
    return prev + 1 < items.len() ? prev + 1 : null;
  }
  function _get(i) { if (typeof i == "integer") return items[i]; throw null; }
}
foreach (k, v in Iter()) print(k + ":" + v + " ");
print("\n");
class Parent { static seen = []; function _inherited(c) { seen.append("inherited"); } }
class Child1 extends Parent {}
class Child2 extends Parent {}
print(Parent.seen.len() + "\n");
local anon = class { v = "anonymous"; };
print(anon().v + "\n");
Point.extraMethod <- function() { return "added " + x; };
print(Point(9, 9).extraMethod() + "\n");
local ns = {};
class ns.Inside { function hi() { return "namespaced"; } }
print(ns.Inside().hi() + "\n");
class Watched {
  static added = [];
  function _newmember(key, value, attrs, isStatic) {
    added.append(key + (isStatic ? " static" : "") + (attrs ? " with attributes" : ""));
    rawset(key, value);
  }
}
Watched.first <- 1;
Watched.second <- function() { return "second"; };
foreach (a in Watched.added) print(a + "\n");
print(Watched.first + " " + Watched().second() + "\n");
// base implementations are called through the base class and run on the current 'this'
class Shape {
  name = null;
  sides = 0;
  constructor(n, s) { name = n; sides = s; }
  function describe() { return name + " with " + sides + " sides"; }
  static function kind() { return "shape"; }
}
class Square extends Shape {
  size = 0;
  constructor(sz) { Shape.constructor("square", 4); size = sz; }
  function describe() { return Shape.describe() + " of size " + size; }
  function viaParent() { return parent.describe(); }
  function viaRoot() { return ::Shape.describe(); }
}
local sq = Square(3);
print(sq.describe() + "\n");
print(sq.viaParent() + "\n");
print(sq.viaRoot() + "\n");
print((sq instanceof Shape) + " " + Shape.sides + " " + Shape.kind() + "\n");
// the class default delegate still sees the class itself
print((Shape.instance() instanceof Shape) + " " + typeof Square.getattributes(null) + "\n");
