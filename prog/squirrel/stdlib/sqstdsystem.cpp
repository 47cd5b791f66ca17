// Environment variables, commands, clock/time/date and file removal/renaming.
#include <sqstdsystem.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "sqstdstream.h"

namespace {

SQInteger sys_getenv(HSQUIRRELVM v) {
  const SQChar* name;
  sq_getstring(v, 2, &name);
  const char* val = std::getenv(name);
  if (val) sq_pushstring(v, val, -1);
  else sq_pushnull(v);
  return 1;
}

SQInteger sys_system(HSQUIRRELVM v) {
  const SQChar* cmd;
  sq_getstring(v, 2, &cmd);
  sq_pushinteger(v, std::system(cmd));
  return 1;
}

SQInteger sys_clock(HSQUIRRELVM v) {
  sq_pushfloat(v, SQFloat(std::clock()) / SQFloat(CLOCKS_PER_SEC));
  return 1;
}

SQInteger sys_time(HSQUIRRELVM v) {
  sq_pushinteger(v, SQInteger(std::time(nullptr)));
  return 1;
}

SQInteger sys_remove(HSQUIRRELVM v) {
  const SQChar* path;
  sq_getstring(v, 2, &path);
  if (std::remove(path) != 0) return sq_throwerror(v, "remove() failed");
  return 0;
}

SQInteger sys_rename(HSQUIRRELVM v) {
  const SQChar *from, *to;
  sq_getstring(v, 2, &from);
  sq_getstring(v, 3, &to);
  if (std::rename(from, to) != 0) return sq_throwerror(v, "rename() failed");
  return 0;
}

void slot(HSQUIRRELVM v, const char* name, SQInteger value) {
  sq_pushstring(v, name, -1);
  sq_pushinteger(v, value);
  sq_newslot(v, -3, SQFalse);
}

SQInteger sys_date(HSQUIRRELVM v) {
  std::time_t t = std::time(nullptr);
  SQInteger it;
  if (sq_gettop(v) > 1 && SQ_SUCCEEDED(sq_getinteger(v, 2, &it))) t = std::time_t(it);
  SQInteger fmt = 'l';
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &fmt);
  std::tm parts;
  if (fmt == 'u') gmtime_r(&t, &parts);
  else localtime_r(&t, &parts);
  sq_newtable(v);
  slot(v, "sec", parts.tm_sec);
  slot(v, "min", parts.tm_min);
  slot(v, "hour", parts.tm_hour);
  slot(v, "day", parts.tm_mday);
  slot(v, "month", parts.tm_mon);
  slot(v, "year", parts.tm_year + 1900);
  slot(v, "wday", parts.tm_wday);
  slot(v, "yday", parts.tm_yday);
  return 1;
}

const sqstd::Method kSystem[] = {
    {"getenv", sys_getenv, 2, ".s"}, {"system", sys_system, 2, ".s"}, {"clock", sys_clock, 1, nullptr},
    {"time", sys_time, 1, nullptr},  {"date", sys_date, -1, ".nn"},    {"remove", sys_remove, 2, ".s"},
    {"rename", sys_rename, 3, ".ss"}, {nullptr, nullptr, 0, nullptr}};

}  // namespace

SQInteger sqstd_register_systemlib(HSQUIRRELVM v) {
  sq_pushroottable(v);
  sqstd::registerMethods(v, kSystem);
  sq_pop(v, 1);
  return SQ_OK;
}
