// compile errors come back from compilestring with their message
function tryCompile(src) {
  try { compilestring(src, "snippet"); return "compiled"; } catch (e) { return e; }
}
print(tryCompile("local x = 1;") + "\n");
print(tryCompile("local = 5;") + "\n");
print(tryCompile("x = (1 + ;") + "\n");
print(tryCompile("if (1) { ") + "\n");
print(tryCompile("break;") + "\n");
print(tryCompile("continue;") + "\n");
print(tryCompile("local s = \"unterminated") + "\n");
print(tryCompile("local a = 1 local b = 2") + "\n");
print(tryCompile("1 = 2;") + "\n");
print(tryCompile("function f( { }") + "\n");
print(tryCompile("/* never closed") + "\n");
print(tryCompile("local c = '';") + "\n");
print(tryCompile("local e = \"\\q\";") + "\n");
print(tryCompile("class { }") + "\n");
print(tryCompile("local t = { a = 1 b = 2 };") + "\n");
print(tryCompile("enum E { A = x }") + "\n");
