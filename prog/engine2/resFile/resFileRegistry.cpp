/*
 * Keeps the process-wide list of resource factories and searches it by class id in registration
 * order. Ids are asked of the factories each time and nothing here owns them, so a registered
 * factory must outlive later calls.
 */
#include <resFile/mvu_resFile.h>
#include "classIdText.h"
#include "resFileLocal.h"
#include <generic/mvu_dynArray.h>

static Tab<ResourceFileFactory *, 8> &factories()
{
  // Built on the first call, so registration during another unit's static initialisation finds it
  // ready.
  static Tab<ResourceFileFactory *, 8> list(global_allocator);
  return list;
}

static int class_id_of(ResourceFileFactory *factory)
{
  int id = 0;
  factory->getClassId(&id);
  return id;
}

void register_resource_file_factory(ResourceFileFactory *factory)
{
  if (!factory)
    return;
  int id = class_id_of(factory);
  for (ResourceFileFactory *known : factories())
  {
    if (known == factory)
      return;
    if (class_id_of(known) == id)
    {
      // The clash is reported before the append, so an error that unwinds leaves the earlier
      // factory in place.
      ClassIdChars ch = class_id_chars(id);
      set_fatal_location("lib3d/obsolete_resource", 40);
      fatal_error("duplicate resource factory class id %X (%c%c%c%c) for '%s' and '%s'", unsigned(id), ch.c[0], ch.c[1],
        ch.c[2], ch.c[3], factory->className(), known->className());
    }
  }
  factories().append(factory);
}

ResourceFileFactory *find_resource_file_factory(int classId)
{
  for (ResourceFileFactory *factory : factories())
    if (class_id_of(factory) == classId)
      return factory;
  return nullptr;
}
