// The engine table `morvu`: script running, screen and debug output, a fatal stop, time and texts.
#include "sqBind_local.h"
#include <3d/mvu_debug3d.h>
#include <debug/mvu_fatal.h>
#include <localization/mvu_localization.h>
#include <osApiWrappers/mvu_timer.h>

namespace
{
// Null until a hook is set, and while it is null screenlog drops its text.
SquirrelScreenMessageHook show_screen_message = nullptr;

void screenlog(const char *text)
{
  if (show_screen_message)
    show_screen_message(text, E3DCOLOR(0xFFFFFFFFu));
}

// dir need not be a unit vector, since it is divided by its own estimated length. With dir (4, 0,
// 0) and length 0.6 the factor is 0.15, so the line ends 0.6 along x.
void debug_line(const Point3 &start, const Point3 &dir, float length, int r, int g, int b)
{
  float len = estimated_length(dir * dir);
  Point3 end = start;
  if (len > 0 || len < 0) // a zero or not comparable length gives a line of no length
    end = start + dir * (length / len);
  // Only the low 8 bits of a channel count: 511 gives 255 and 256 gives 0. Alpha is fixed at 255.
  add_debug_line(start.x, start.y, start.z, end.x, end.y, end.z,
    E3DCOLOR(0xFF000000u | uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255)));
}

bool run_script(const char *name) { return runScript(name); }
void include_once(const char *name) { includeOnce(name); }
void debug(const char *) {}

void fatal(const char *text)
{
  set_fatal_location("prog/engine2/bindSquirrel/sqMorvuApi.cpp", 16);
  // The script's text goes in through %s, so a percent sign in it is not read as a format.
  fatal_error("Script caused fatal error:\n%s\n", text);
}

int cur_time() { return int(uint32_t(getCurTime())); }

const char *loc_text(const char *key) { return localization_entry_text(find_localization_entry(key)); }
} // namespace

void set_squirrel_screen_message_hook(SquirrelScreenMessageHook hook) { show_screen_message = hook; }

// Both registrations go through here, so they fill one table whichever runs first. A slot that
// holds null counts as missing and is replaced.
SquirrelObject get_or_create_script_table(const char *name)
{
  SquirrelObject root = SquirrelVM::GetRootTable();
  SquirrelObject table = root.GetValue(name);
  if (table.IsNull())
  {
    table = SquirrelVM::CreateTable();
    root.SetValue(name, table);
  }
  return table;
}

// Includes the plain API, so a caller that wants the screen and line functions needs only this
// call.
void register_morvu_debug_api()
{
  SquirrelObject morvu = get_or_create_script_table("morvu");
  SqPlus::Register(morvu, &screenlog, "screenlog");
  SqPlus::Register(morvu, &debug_line, "debug_line");
  register_morvu_api();
}

void register_morvu_api()
{
  SquirrelObject morvu = get_or_create_script_table("morvu");
  SqPlus::Register(morvu, &run_script, "runScript");
  SqPlus::Register(morvu, &include_once, "includeOnce");
  SqPlus::Register(morvu, &debug, "debug");
  SqPlus::Register(morvu, &fatal, "fatal");
  SqPlus::Register(morvu, &cur_time, "getCurTime");
  SqPlus::Register(morvu, &loc_text, "getLocText");
}
