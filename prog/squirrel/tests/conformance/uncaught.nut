// an uncaught error reaches the error handler with the call stack
function level2() { local t = null; return t.field; }
function level1() { level2(); }
print("before\n");
level1();
print("never printed\n");
