// generators: yield, resume, status, foreach, return value, errors inside
function counter(n) {
  for (local i = 1; i <= n; i++) yield i;
  return "done";
}
local g = counter(3);
print(g.getstatus() + "\n");
print(resume g + " " + resume g + " " + resume g + "\n");
print(resume g + " " + g.getstatus() + "\n");
try { resume g; } catch (e) { print(e + "\n"); }
foreach (v in counter(4)) print(v + " ");
print("\n");
foreach (i, v in counter(2)) print(i + "=" + v + " ");
print("\n");
function fibgen() {
  local a = 0, b = 1;
  while (true) { yield a; local t = a + b; a = b; b = t; }
}
local f = fibgen();
local out = [];
for (local i = 0; i < 10; i++) out.append(resume f);
foreach (v in out) print(v + " ");
print("\n");
function guarded() {
  try {
    yield "in try";
    throw "thrown after resume";
  } catch (e) {
    yield "caught " + e;
  }
  yield "after";
}
foreach (v in guarded()) print(v + "\n");
function failing() { yield 1; throw "generator failure"; }
local fg = failing();
resume fg;
try { resume fg; } catch (e) { print(e + " / " + fg.getstatus() + "\n"); }
function withArgs(a, b, ...) { yield a + b; yield vargc; yield vargv[0]; }
foreach (v in withArgs(1, 2, "va")) print(v + " ");
print("\n");
function nested() { foreach (v in counter(2)) yield v * 100; }
foreach (v in nested()) print(v + " ");
print("\n");
local obj = { n = 5, gen = function() { yield n; yield n * 2; } };
foreach (v in obj.gen()) print(v + " ");
print("\n");
