// The report of a script error: the Squirrel machine's error handler collects the error and the
// script call stack into the game scene's script error text (shown nowhere yet; the console or a
// GUI may show it). The start-up module "racers" installs it.
#pragma once
#include <squirrel.h>

SQInteger script_error_handler(HSQUIRRELVM v);
// Makes script_error_handler the machine's error handler (a closure without free variables).
void install_script_error_handler(HSQUIRRELVM v);
// The last report; empty before the first error.
const char *get_script_error_text();
