/*
 * Loads one resource object from a file or an open stream. The class id at the front of the stream
 * selects a factory, the factory reads the rest, and the result is returned only if it is of the
 * class the caller asked for. While a file is being loaded, its folder and name are kept in
 * globals that other code can query, and they are cleared when the load ends. Failures return null
 * or go to the fatal path, as the caller chooses.
 */
#include <resFile/mvu_resFile.h>
#include "classIdText.h"
#include "resFileLocal.h"
#include <ioSys/mvu_fileIo.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_path.h>
#include <memory/mvu_mem.h>

static char *current_folder = nullptr;
// Borrowed, not copied: the caller's string has to live until the name is replaced or cleared.
static const char *shader_load_file_name = nullptr;

void set_shader_load_file_name(const char *name) { shader_load_file_name = name; }
const char *get_shader_load_file_name() { return shader_load_file_name; }

const char *get_current_resource_file_name() { return current_folder ? current_folder : ""; }

static void set_current_folder(const char *path)
{
  string_allocator->free(current_folder);
  // Cleared before the early return, so a null path leaves no pointer to the freed string.
  current_folder = nullptr;
  if (!path)
    return;
  char folder[260];
  current_folder = clone_string(get_folder(folder, path), string_allocator);
}

DObject *load_resource_from_stream(IGenLoad &stream, const char *fileName, int requiredClassId, int extra, bool fatal)
{
  int id = stream.readInt();
  ResourceFileFactory *factory = find_resource_file_factory(id);
  if (!factory)
  {
    if (!fatal)
      return nullptr;
    ClassIdChars ch = class_id_chars(id);
    set_fatal_location("lib3d/obsolete_resource", 71);
    fatal_error("unknown resource id %X (%c%c%c%c) in file '%s'", unsigned(id), ch.c[0], ch.c[1], ch.c[2], ch.c[3], fileName);
  }
  DObject *object = factory->load(stream, extra);
  if (!object)
  {
    if (!fatal)
      return nullptr;
    set_fatal_location("lib3d/obsolete_resource", 78);
    fatal_error("error loading resource from resource file '%s'", fileName);
  }
  // The object comes back with no reference taken here; the caller takes the first one.
  if (object->isSubOf(unsigned(requiredClassId)))
    return object;
  // Releasing a count of 0 is fatal, so the unwanted object is taken and dropped; one that its
  // factory shares elsewhere survives this.
  object->addRef();
  object->delRef();
  if (!fatal)
    return nullptr;
  ClassIdChars ch = class_id_chars(requiredClassId);
  set_fatal_location("lib3d/obsolete_resource", 86);
  fatal_error("resource from resource file '%s' is incompatible with %X (%c%c%c%c)", fileName, unsigned(requiredClassId),
    ch.c[0], ch.c[1], ch.c[2], ch.c[3]);
}

namespace
{
// Undoes what a file load set up, also when a fatal error leaves the load by an exception.
struct FileLoadScope
{
  FileLoadStream stream;
  // Takes over the open file, and the destructor closes it through the stream.
  FileLoadScope(FILE *file, const char *path) : stream(file) { set_current_folder(path); }
  ~FileLoadScope()
  {
    set_current_folder(nullptr);
    stream.close();
    set_shader_load_file_name(nullptr);
  }
};
} // namespace

DObject *load_resource_file(const char *path, int extra, int requiredClassId, bool fatal)
{
  // Set before the file is opened, so the branch for a failed open has to clear it itself; from
  // the scope on, the destructor does.
  set_shader_load_file_name(path);
  FILE *file = file_open(path, FILE_OPEN_READ);
  if (!file)
  {
    set_shader_load_file_name(nullptr);
    if (!fatal)
      return nullptr;
    set_fatal_location("lib3d/obsolete_resource", 104);
    fatal_error("can't open resource file '%s'", path);
  }
  FileLoadScope scope(file, path);
  return load_resource_from_stream(scope.stream, path, requiredClassId, extra, fatal);
}
