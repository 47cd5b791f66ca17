// threads: newthread, call, suspend with a value, wakeup with a value, status, errors
function worker(a, b) {
  print("start " + a + " " + b + "\n");
  local got = suspend("first");
  print("woke with " + got + "\n");
  for (local i = 0; i < 3; i++) {
    local v = suspend(i * 10);
    print("loop got " + v + "\n");
  }
  return "finished";
}
local t = newthread(worker);
print(t.getstatus() + "\n");
print("call -> " + t.call(1, 2) + "\n");
print(t.getstatus() + "\n");
print("wakeup -> " + t.wakeup("hello") + "\n");
print("wakeup -> " + t.wakeup("a") + "\n");
print("wakeup -> " + t.wakeup("b") + "\n");
print("wakeup -> " + t.wakeup("c") + "\n");
print(t.getstatus() + "\n");
try { t.wakeup(); } catch (e) { print(e + "\n"); }
try { suspend(); } catch (e) { print(e + "\n"); }
local t2 = newthread(function() { local x = [2, 1]; x.sort(function(a, b) { suspend(); return 0; }); return 1; });
try { t2.call(); } catch (e) { print(e + "\n"); }
local t3 = newthread(function() { suspend(1); throw "thread error"; });
t3.call();
try { t3.wakeup(); } catch (e) { print("caught " + e + " " + t3.getstatus() + "\n"); }
print(t.call(5, 6) + "\n");
