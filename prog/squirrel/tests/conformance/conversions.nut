// conversions and copies that fail raise errors instead of giving a value
function attempt(label, f) {
  try {
    local r = f();
    print(label + ": " + r + "\n");
  } catch (e) {
    print(label + ": error '" + e + "'\n");
  }
}
attempt("'abc'.tointeger()", function() { return "abc".tointeger(); });
attempt("'abc'.tofloat()", function() { return "abc".tofloat(); });
attempt("''.tointeger()", function() { return "".tointeger(); });
attempt("' 42'.tointeger()", function() { return " 42".tointeger(); });
attempt("'1.5'.tofloat()", function() { return "1.5".tofloat(); });
attempt("clone 5", function() { return clone 5; });
attempt("clone 2.5", function() { return clone 2.5; });
attempt("clone 'text'", function() { return clone "text"; });
attempt("clone null", function() { return clone null; });
attempt("clone true", function() { return clone true; });
attempt("clone of a function", function() { return clone attempt; });
attempt("clone of a class", function() { return clone (class {}); });
attempt("clone [1, 2]", function() { local a = [1, 2]; local c = clone a; c.append(3); return a.len() + " " + c.len(); });
attempt("clone { x = 1 }", function() { local t = { x = 1 }; local c = clone t; c.x = 2; return t.x + " " + c.x; });
attempt("split('a b', '')", function() { return split("a b", "").len(); });
attempt("split('', '')", function() { return split("", "").len(); });
attempt("split('a b', ' ')", function() { return split("a b", " ").len(); });
