// globals read and called through the environment stay right as the tables they live in change
function pick() { return 1; }
limit <- 10;
function callPick() { return pick() + limit; }
print(callPick() + " " + callPick() + "\n");
// replaced in place, then deleted and added again in another slot
::pick = function() { return 2; };
print(callPick() + "\n");
delete ::pick;
delete ::limit;
try { callPick(); } catch (e) { print("missing: " + e + "\n"); }
::limit <- 20;
::pick <- function() { return 3; };
print(callPick() + "\n");
// the root table grows (its slots move) between two calls
for (local i = 0; i < 2000; i++) getroottable()["filler" + i] <- i;
print(callPick() + " " + filler1999 + "\n");
// the same code run with other environments finds their own globals
local env = { pick = function() { return 4; }, limit = 40 };
print(callPick.call(env) + " " + callPick() + " " + callPick.call(env) + "\n");
