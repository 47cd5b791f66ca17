// The engine's Squirrel API: the one script machine, running and including script files, the engine
// table `morvu`, and the registrars of the math classes, the Bezier spline and the DataBlock class.
// Scripts run on the main thread; a script error that leaves a run is the fatal error of SqPlus.
#pragma once
#include <math/mvu_math3d.h>

class SquirrelObject;

// Creates the machine (standard libraries and error handlers) with a print function that shows nothing.
void init_squirrel_vm();
// Frees the list of run scripts, then closes the machine.
void shutdown_squirrel_vm();

// Runs a script file (tried as given, then with ".nut"); false when neither opens. An empty file
// runs nothing. The opened name is recorded once in the list of run scripts, after its run. A file may
// run again while it is still running (directly or through others); a run inside 32 others is fatal.
bool runScript(const char *file_name);
// Runs the file unless its normalised name is already in the list (compared as paths, any case).
void includeOnce(const char *file_name);
// Compiles the text under the name "console_buffer" and runs it; always null.
const char *run_script_buffer(const char *text);

// The list of run scripts, in the order they were first run; a null entry for an empty name.
int run_script_count();
const char *run_script_name(int index);

// The root table's member of that name; when it is null, a new empty table stored there.
SquirrelObject get_or_create_script_table(const char *name);

void register_morvu_debug_api(); // screenlog, debug_line, then register_morvu_api
void register_morvu_api(); // runScript, includeOnce, debug, fatal, getCurTime, getLocText
void register_math_api(); // Point3, Color3, Color4, TMatrix, BSphere3, BezierSpline and the table `math`
// A block made by a script owns its tree; a block reached through another refers to it and keeps the
// instance it came from alive. A referring instance whose block a script deletes (reset, load,
// removeBlock, removeBlockById, the next getBlockByNameEx) is cut off: using it is "Invalid Instance Type".
void register_datablock_class();

// Where `screenlog` shows its text until the GUI's message list exists; the program entry installs it.
// Without one the text is shown nowhere. (`debug_line` adds the driver's timed debug lines and
// `getLocText` reads the engine's localization table.)
typedef void (*SquirrelScreenMessageHook)(const char *text, E3DCOLOR color);
void set_squirrel_screen_message_hook(SquirrelScreenMessageHook hook);

