// The level's streaming description and the decisions it makes for the viewer's position: regions
// are requested inside their load radius and dropped beyond their unload radius, nothing in between.
#include <scene/mvu_streamingScene.h>

#include <3d/mvu_debug3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_strCase.h>

#include <string.h>

namespace
{
// Folder "levels/a" and part "x" give "levels/a/x.strlev.bin".
std::string part_file(const char *folder, const char *part) { return std::string(folder) + "/" + part + ".strlev.bin"; }

// Every string parameter of the block with that name, in order.
template <class F>
void for_string_params(const DataBlock &b, const char *name, F &&f)
{
  for (int i = 0; i < b.paramCount(); i++)
    if (b.getParamType(i) == DataBlock::TYPE_STRING && strcmp(param_name_text(b, i), name) == 0)
      f(b.getStr(i));
}

constexpr int NAME_BUFFER = 1000;
} // namespace

StreamingScene::StreamingScene(StreamingSceneLoader &l, const TexPackFactoryOwner *masterTexturePack, const DataBlock &desc,
  const char *folder)
  : loader(l)
{
  // Set before anything loads, because the loader passes this list on to each load, including
  // those started just below.
  loader.setSharedTextures(masterTexturePack);
  if (const DataBlock *start = desc.getBlockByName("loadAtStart"))
  {
    for (int i = 0; i < start->paramCount(); i++)
    {
      if (start->getParamType(i) != DataBlock::TYPE_STRING)
        continue;
      // "load" blocks until the part is in memory, while "stream" only queues it. Other names are
      // ignored.
      const bool load = strcmp(param_name_text(*start, i), "load") == 0;
      if (!load && strcmp(param_name_text(*start, i), "stream") != 0)
        continue;
      const std::string file = part_file(folder, start->getStr(i));
      names.addNameId(file.c_str());
      if (load)
        loader.loadNow(file.c_str());
      else
        loader.request(file.c_str());
    }
  }
  const float defLoad = desc.getReal("def_loadrad", 0), defUnload = desc.getReal("def_unloadrad", 100);
  if (const DataBlock *noClip = desc.getBlockByName("donotZClip"))
    for_string_params(*noClip, "stream", [&](const char *s) {
      // Lowered once here, so isNoZClip has only to lower the name it is asked about.
      std::string lower(s);
      lower_string_inplace(lower.data());
      noZClip.push_back(lower);
    });
  const int sphereId = desc.getNameId("sphere");
  for (int i = 0; i < desc.blockCount(); i++)
  {
    const DataBlock &b = *desc.getBlock(i);
    const char *stream = b.getBlockNameId() == sphereId ? b.getStr("stream", nullptr) : nullptr;
    if (!stream)
      continue;
    const float radius = b.getReal("rad", 1), loadRad = b.getReal("loadRad", defLoad), unloadRad = b.getReal("unloadRad", defUnload);
    const std::string file = part_file(folder, stream);
    // Both limits are measured from the centre and kept squared to spare a root: rad 10, loadRad 5
    // and unloadRad 100 give 225 and 12100. The part index starts at -1, meaning not requested by
    // this region.
    regions.push_back({b.getPoint3("center", Point3(0, 0, 0)), radius, (radius + loadRad) * (radius + loadRad),
      (radius + unloadRad) * (radius + unloadRad), names.addNameId(file.c_str()), -1});
  }
}

// The loader is only referenced and can outlive the scene, so the pack's textures are withdrawn
// from it.
StreamingScene::~StreamingScene() { loader.setSharedTextures(nullptr); }

float StreamingScene::distSq(const StreamRegion &r) const
{
  const Point3 d = r.center - viewer;
  return d * d;
}

void StreamingScene::update(const Point3 &p)
{
  // distSq measures from the stored viewer, so the position has to be stored before the loop.
  storeViewer(p);
  for (int i = int(regions.size()) - 1; i >= 0; i--)
  {
    StreamRegion &r = regions[i];
    const float d2 = distSq(r);
    // With limits 225 and 12100, a viewer 14 away (196) requests the part, one 50 away (2500)
    // changes nothing, and one 111 away (12321) unloads it. The gap prevents repeated loading at
    // the border.
    if (d2 < r.loadRadiusSq && r.part == -1)
      r.part = loader.request(names.getName(r.nameId));
    else if (d2 > r.unloadRadiusSq && r.part != -1)
    {
      loader.unload(names.getName(r.nameId));
      r.part = -1;
    }
  }
}

// Blocks until the parts around p are loaded. It goes by the region's own radius less the margin,
// not by the load radius: radius 10 and margin 2 take in viewers nearer than 8.
void StreamingScene::loadAround(const Point3 &p, float margin)
{
  storeViewer(p);
  for (StreamRegion &r : regions)
    if (r.part == -1 && distSq(r) < (r.radius - margin) * (r.radius - margin))
      r.part = loader.loadNow(names.getName(r.nameId));
}

// Returns the smallest squared distance among the regions that hold this part and have the viewer
// inside their load radius. With none, the largest float comes back, so the part ranks last.
float StreamingScene::getDistance(int partIndex) const
{
  float best = 3.4028235e38f;
  for (const StreamRegion &r : regions)
  {
    const float d2 = distSq(r);
    if (r.part == partIndex && d2 < r.loadRadiusSq && d2 < best)
      best = d2;
  }
  return best;
}

bool StreamingScene::isNoZClip(const char *name) const
{
  if (noZClip.empty())
    return false;
  char lower[NAME_BUFFER];
  strncpy(lower, name, NAME_BUFFER - 1);
  // strncpy writes no terminator when the name fills the buffer; only the first 999 characters are
  // compared.
  lower[NAME_BUFFER - 1] = 0;
  lower_string_inplace(lower);
  for (const std::string &s : noZClip)
    if (strstr(lower, s.c_str()))
      return true;
  return false;
}

void StreamingScene::debugRender() const
{
  begin_draw_cached_debug_lines(true, true);
  for (const StreamRegion &r : regions)
  {
    // Three states: not requested, waiting or loading, and loaded. A part of -1 is not known to
    // the loader and gets the first colour.
    const E3DCOLOR color(!loader.isKnown(r.part)    ? 0xFF00A0A0u
                         : !loader.isLoaded(r.part) ? 0xFFC8C8C8u
                                                    : 0xFFFFA0A0u);
    // The circle lies flat in the xz plane and shows the region's own radius, without the load or
    // unload distance.
    draw_cached_debug_circle(r.center, Point3(1, 0, 0), Point3(0, 0, 1), r.radius, color, 24);
  }
  end_draw_cached_debug_lines();
}
