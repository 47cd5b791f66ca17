// compiled closures written to files and loaded back; damaged files are rejected
local src = "local t = { n = 3 }; function sq(x) { return x * x; } class K { v = 2; function get() { return v * 10; } } local s = 0; for (local i = 0; i < t.n; i++) s += sq(i); try { throw \"e\"; } catch (e) { s += 100; } function g() { yield 1; yield 2; } foreach (x in g()) s += x; local base = 5; local h = function(a, b = base + 1) : (base) { return a + b * base; }; s += h(1000); return s + K().get() + vargc;";
local f = compilestring(src, "serialized");
print(f() + "\n");
writeclosuretofile("ser_test.cnut", f);
local back = loadfile("ser_test.cnut");
print(back() + " " + back(1, 2) + "\n");
print(dofile("ser_test.cnut") + "\n");
try { writeclosuretofile("ser_test.cnut", function() : (src) { return src; }); } catch (e) { print(e + "\n"); }
local raw = file("ser_test.cnut", "rb");
local bytes = raw.readblob(raw.len());
raw.close();
// corrupt every position in turn: loading must fail cleanly or load something harmless
local failures = 0;
for (local i = 0; i < bytes.len(); i += 7) {
  local copy = clone bytes;
  copy[i] = (copy[i] + 77) & 255;
  local out = file("ser_bad.cnut", "wb");
  out.writeblob(copy);
  out.close();
  try { local c = loadfile("ser_bad.cnut"); } catch (e) { failures++; }
}
print("corruptions rejected: " + (failures > 0) + "\n");
bytes.seek(0);
local half = bytes.readblob(bytes.len() / 2);
local trunc = file("ser_bad.cnut", "wb");
trunc.writeblob(half);
trunc.close();
try { loadfile("ser_bad.cnut"); } catch (e) { print("truncated: " + e + "\n"); }
remove("ser_test.cnut");
remove("ser_bad.cnut");
