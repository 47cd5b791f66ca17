// if/else, loops, break/continue, foreach over every iterable, switch with fall-through
for (local i = 0; i < 6; i++) {
  if (i == 1) continue;
  if (i % 2 == 0) print("even" + i + " ");
  else if (i == 3) print("three ");
  else print("odd" + i + " ");
  if (i == 4) break;
}
print("\n");
local n = 0;
while (true) { n++; if (n > 4) break; }
print("while " + n + "\n");
local m = 10;
do { m -= 3; } while (m > 0);
print("do " + m + "\n");
do print("once\n"); while (false);
local total = 0;
for (local i = 0, j = 10; i < j; i++, j--) total += j - i;
print("for2 " + total + "\n");
for (;;) { total++; if (total > 31) break; }
print("forever " + total + "\n");
foreach (v in [10, 20, 30]) print(v + " ");
print("\n");
foreach (i, v in ["a", "b"]) print(i + "=" + v + " ");
print("\n");
foreach (i, c in "hey") print(i + ":" + c.tochar() + " ");
print("\n");
local t = { one = 1 };
foreach (k, v in t) print(k + "->" + v + "\n");
local sum = 0;
foreach (k, v in { a = 1, b = 2, c = 3, d = 4 }) sum += v;
print("sum " + sum + "\n");
foreach (v in []) print("never\n");
// nested loops with break and continue on each level
for (local i = 0; i < 3; i++) {
  foreach (j in [0, 1, 2]) {
    if (j == 1) continue;
    if (i == 2) break;
    print(i + "" + j + " ");
  }
}
print("\n");
function sw(x) {
  local r = "";
  switch (x) {
    case 1: r += "one "; break;
    case 2: r += "two ";
    case 3: r += "three "; break;
    case "s": r += "string "; break;
    default: r += "default ";
  }
  return r;
}
print(sw(1) + "|" + sw(2) + "|" + sw(3) + "|" + sw("s") + "|" + sw(9) + "\n");
switch (5) { case 1: print("no\n"); }
print("after empty switch\n");
local k = 0;
while (k < 10) {
  k++;
  switch (k) { case 3: continue; case 5: break; }
  if (k == 7) break;
  print(k);
}
print("\n");
{
  local scoped = "inner";
  print(scoped + "\n");
}
local scoped = "outer";
print(scoped + "\n");
// comparisons against literals, as values and as loop conditions
local cmpv = 3 < 5, cmpw = (3 > 5) ? "y" : "n";
print(cmpv + " " + cmpw + " " + (2 == 2) + " " + (2 != 2) + " " + (1.5 >= 1.5) + " " + ("a" == "a") + " " + (4 <= 3) + "\n");
local cnt = 0;
while (cnt != 7) cnt++;
print(cnt + "\n");
for (local q = 10; q > 0.5; q -= 3) print(q + " ");
print("\n");
local w = "";
while (w.len() < 3 && w != "xx") w += "x";
print(w + "\n");
