// the standard library: blob, io, math, string (format, strip, split, regexp), system
local b = blob(4);
print(typeof b + " " + b.len() + " " + b[0] + "\n");
b[1] = 200;
b.seek(0, 'e');
b.writen(0x01020304, 'i');
print(b.len() + " " + b.tell() + " " + b[1] + "\n");
b.seek(4);
print(b.readn('i') + " " + b.eos() + "\n");
b.seek(0);
b.writen(-2, 's');
b.writen(1.5, 'f');
b.seek(0);
print(b.readn('s') + " " + b.readn('f') + "\n");
local sum = 0;
foreach (i, byte in blob(3)) sum += i;
print("blob foreach " + sum + "\n");
local c = clone b;
c[0] = 1;
print(c[0] + " " + b[0] + " " + (c instanceof blob) + "\n");
b.resize(2);
print(b.len() + "\n");
try { b[10] = 1; } catch (e) { print(e + "\n"); }
local f = file("stdlib_test.bin", "wb");
local data = blob(0);
data.writen(12345, 'i');
data.writen(7, 'b');
f.writeblob(data);
f.close();
f = file("stdlib_test.bin", "rb");
print("file len " + f.len() + " " + f.readn('i') + " " + f.readn('b') + "\n");
f.seek(0);
local back = f.readblob(5);
print("readblob " + back.len() + " " + back[4] + "\n");
f.close();
local script = file("stdlib_script.nut", "wb");
local text = "return \"loaded \" + vargc;";
local tb = blob(0);
foreach (ch in text) tb.writen(ch, 'b');
script.writeblob(tb);
script.close();
print(loadfile("stdlib_script.nut")() + " / " + dofile("stdlib_script.nut") + "\n");
try { dofile("no_such_file.nut"); } catch (e) { print(e + "\n"); }
remove("stdlib_script.nut");
remove("stdlib_test.bin");
try { remove("stdlib_test.bin"); } catch (e) { print(e + "\n"); }
print(sqrt(16) + " " + fabs(-2.5) + " " + abs(-7) + " " + floor(2.7) + " " + ceil(2.1) + " " + pow(2, 10) + "\n");
print(format("%.3f", sin(PI / 2)) + " " + format("%.2f", atan2(1, 1) * 4) + " " + (RAND_MAX > 0) + "\n");
srand(1);
local r = rand();
print((r >= 0 && r <= RAND_MAX) + "\n");
print(format("[%d] [%5d] [%-5d] [%05d] [%x] [%X] [%o] [%c]", 42, 42, 42, 42, 255, 255, 8, 65) + "\n");
print(format("[%s] [%10s] [%-4s|] [%.2s] [%%] [%g] [%.1f] [%e]", "str", "right", "ab", "cut", 0.5, 2.25, 1000.0) + "\n");
try { format("%d", "x"); } catch (e) { print(e + "\n"); }
try { format("%s %s", "one"); } catch (e) { print(e + "\n"); }
try { format("%123d", 1); } catch (e) { print(e + "\n"); }
print("[" + strip("  both  ") + "] [" + lstrip("  left  ") + "] [" + rstrip("  right  ") + "]\n");
local parts = split("a,b;;c,", ",;");
print(parts.len() + " " + parts[0] + parts[1] + parts[2] + "\n");
local ex = regexp("[a-z]+([0-9]+)");
print(ex.match("abc123") + " " + ex.match("abc") + " " + ex.subexpcount() + "\n");
local res = ex.search("--xy42--");
print(res.begin + " " + res.end + "\n");
local caps = ex.capture("zz q77 ");
print(caps.len() + " " + caps[0].begin + "-" + caps[0].end + " " + caps[1].begin + "-" + caps[1].end + "\n");
print(regexp("^\\d+$").match("12345") + " " + regexp("^\\d+$").match("12a") + "\n");
print(regexp("(ab|cd)*e").match("abcdabe") + " " + regexp("a{2,3}").match("aaaa") + " " + regexp("a{2,3}").match("aaa") + "\n");
print(regexp("\\bword\\b").search("a word here").begin + " " + (regexp("x").search("abc") == null) + "\n");
print(regexp("[^ ]+").search("  tok  ", 1).begin + " " + regexp("a.c").match("a-c") + " " + regexp("colou?r").match("color") + "\n");
try { regexp("(unclosed"); } catch (e) { print("bad regexp: " + e + "\n"); }
print(typeof ex + "\n");
print((getenv("SQUIRREL_SURELY_UNSET_VARIABLE") == null) + " " + (time() > 0) + " " + (clock() >= 0) + "\n");
local d = date(0, 'u');
print(d.year + " " + d.month + " " + d.day + " " + d.hour + "\n");
print((typeof stdout) + " " + (stdout instanceof file) + "\n");
// long output is printed whole
local long = "";
for (local i = 0; i < 1100; i++) long += "0123456789";
print(long + "|" + long.len() + "\n");
