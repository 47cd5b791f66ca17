// enum and const are resolved when compiling
enum Fruit { Apple, Banana, Cherry = 10, Date }
print(Fruit.Apple + " " + Fruit.Banana + " " + Fruit.Cherry + " " + Fruit.Date + "\n");
const LIMIT = 100;
const NAME = "constant name";
const RATIO = 0.5;
const NEG = -3;
print(LIMIT + " " + NAME + " " + RATIO + " " + NEG + "\n");
enum Mixed { A = "a", B = 2.5, C = -1 }
print(Mixed.A + " " + Mixed.B + " " + Mixed.C + "\n");
function usesConst() { return LIMIT * 2; }
print(usesConst() + "\n");
local x = Fruit.Cherry;
switch (x) { case Fruit.Apple: print("apple\n"); break; case Fruit.Cherry: print("cherry\n"); break; }
print(getconsttable().LIMIT + " " + getconsttable().Fruit.Date + "\n");
compilestring("print(\"later script sees \" + LIMIT + \"\\n\");")();
