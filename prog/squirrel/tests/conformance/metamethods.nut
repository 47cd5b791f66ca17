// '<-' on an instance goes to its class's _newslot; without one it is an error
class Bag {
  store = null;
  constructor() { store = {}; }
  function _newslot(k, v) { store[k] <- v; print("_newslot " + k + " = " + v + "\n"); }
  function _get(k) { if (k in store) return store[k]; throw null; }
}
local b = Bag();
b.colour <- "red";
print(b.colour + "\n");
class Plain {}
try { Plain().x <- 1; } catch (e) { print(e + "\n"); }

// delete on a table with a delegate: the delegate's _delslot takes it, existing slot or not
deleted <- [];
local d = { _delslot = function(k) { ::deleted.append(k); return "handled " + k; } };
local t = delegate d : { here = 1 };
print(delete t.here + "\n");
print(delete t.missing + "\n");
print(("here" in t) + " " + deleted.len() + "\n");
local plain = { a = 1 };
print(delete plain.a + " " + ("a" in plain) + "\n");
try { delete plain.a; } catch (e) { print(e + "\n"); }
local t2 = delegate {} : { z = 3 };
print(delete t2.z + " " + ("z" in t2) + "\n");
class Del { function _delslot(k) { return "instance _delslot " + k; } }
print(delete Del().anything + "\n");
try { delete Plain().x; } catch (e) { print(e + "\n"); }

// _inherited runs with the new class as 'this' and its attributes (or null) as the argument
class Base {
  static made = [];
  function _inherited(attrs) {
    made.append(this);
    print("inherited, attributes: " + (attrs == null ? "null" : attrs.tag) + "\n");
  }
}
class A extends Base {}
class B extends Base </ tag = "bee" /> {}
print((Base.made[0] == A) + " " + (Base.made[1] == B) + " " + Base.made.len() + "\n");

// a _get that throws null means "not found": the root table is tried next and no error is reported
local reported = [];
seterrorhandler(function(e) { reported.append(e); });
rootValue <- "from the root table";
class Finder {
  function _get(k) { throw null; }
  function find() { return rootValue; }
}
print(Finder().find() + ", errors reported: " + reported.len() + "\n");
local env = delegate { _get = function(k) { throw null; } } : { function look() { return rootValue; } };
print(env.look() + ", errors reported: " + reported.len() + "\n");
try { Finder().find2(); } catch (e) { print("caught: " + e + ", errors reported: " + reported.len() + "\n"); }
