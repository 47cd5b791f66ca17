// Client sections by tag.
#include <scene/mvu_binDump.h>

#include <algorithm>

bool BinDumpSectionHandlers::add(uint32_t tag, IBinDumpSectionHandler *handler)
{
  // The first handler of a tag keeps it. One handler may be added under several tags.
  if (!handler || find(tag))
    return false;
  entries.push_back({tag, handler});
  return true;
}

void BinDumpSectionHandlers::remove(IBinDumpSectionHandler *handler)
{
  // Drops the handler from all its tags at once.
  std::erase_if(entries, [handler](const Entry &e) { return e.handler == handler; });
}

IBinDumpSectionHandler *BinDumpSectionHandlers::find(uint32_t tag) const
{
  for (const Entry &e : entries)
    if (e.tag == tag)
      return e.handler;
  return nullptr;
}

bool BinDumpSectionHandlers::loadSection(int dumpId, uint32_t tag, IGenLoad &stream, Tab<TextureId> &ids)
{
  IBinDumpSectionHandler *handler = find(tag);
  // A tag without a handler counts as success, so an unknown section does not fail the load.
  return !handler || handler->loadSection(dumpId, tag, stream, ids);
}

// A handler added under three tags appears once, so it gets a single unload call.
std::vector<IBinDumpSectionHandler *> BinDumpSectionHandlers::distinctHandlers() const
{
  std::vector<IBinDumpSectionHandler *> list;
  for (const Entry &e : entries)
    if (std::find(list.begin(), list.end(), e.handler) == list.end())
      list.push_back(e.handler);
  return list;
}

void BinDumpSectionHandlers::unloadDump(int dumpId)
{
  // The loop runs over a separate list, so a handler that removes itself during the call does not
  // disturb it.
  for (IBinDumpSectionHandler *handler : distinctHandlers())
    handler->unloadDump(dumpId);
}

void BinDumpSectionHandlers::unloadAll()
{
  for (IBinDumpSectionHandler *handler : distinctHandlers())
    handler->unloadAll();
}
