// The game's level-dump section handlers: which tags the two level clients take and where their data
// goes.
#include "levelEnvironment.h"

#include "gamePhysWorld.h"
#include "gameScene.h"
#include "gameSettings.h"
#include "levelGrass.h"
#include "levelLoad.h"
#include "shLighting.h"

#include <debug/mvu_fatal.h>
#include <fx/mvu_postFx.h>
#include <ioSys/mvu_genIo.h>
#include <scene/mvu_levelFx.h>
#include <scene/mvu_visibility.h>
#include <shaders/mvu_shaders.h>
#include <workCycle/mvu_initVideo.h>
#include <string>
#include <string.h>

// Sorts the sections of a level dump by their four-character tag and gives each stream to its
// reader. LevelDataClient first offers a section to the shared load_level_tag and then tries its
// own tags; LevelEnvironment asks the physical world first and uses the shared tags only for dump
// id -1. The results land in the game scene, level_load_params, levelData or the environment,
// where levelLoad.cpp picks them up. Fields are read straight from the stream, so the order of the
// reads is the file layout.
LevelLoadParams level_load_params;
bool (*road_map_loader)(IGenLoad &, const char *) = nullptr;

namespace
{
constexpr uint32_t tag(char a, char b, char c, char d) { return make_dump_tag(a, b, c, d); }

int32_t read_int(IGenLoad &s)
{
  int32_t v;
  s.read(&v, sizeof(v));
  return v;
}

float read_float(IGenLoad &s)
{
  float v;
  s.read(&v, sizeof(v));
  return v;
}

void set_sky_scale(float scale)
{
  const char *name = "sky_scale";
  const int id = get_shader_variable_id(name);
  if (id < 0)
    MVU_FATAL("Shader variable '%s' not found.", name);
  set_shader_global_real(id, scale);
}

bool read_post_fx(IGenLoad &stream)
{
  DataBlock blk;
  blk.loadFromStream(stream);
  // The block has been read by now even when the scene has no post effects, and the section still
  // counts as taken.
  if (PostFx *fx = game_scene().postFx)
  {
    fx->init(&blk, nullptr, nullptr);
    if (fx->zalto && post_fx_blur_mask_hook)
      post_fx_blur_mask_hook(*fx);
  }
  return true;
}

// The stream form of a data block; false when it is not one.
bool read_block(IGenLoad &stream, DataBlock &blk) { return blk.loadFromStream(stream); }

// "STRM": int32 n, n bytes of a relative file name, zero padding to 4. Null for a name that does not
// fit the section or that leaves the game folder.
DataBlock *read_streaming_desc(IGenLoad &stream)
{
  const int32_t n = read_int(stream);
  // The length comes from the file, so it is held against the rest of the section before it sizes
  // the string.
  if (n < 0 || n > stream.blockRemaining())
    return nullptr;
  std::string name(size_t(n), '\0');
  stream.read(name.data(), n);
  // Cuts the name at its first zero byte, so the checks below see the same text that load gets
  // through c_str.
  name.resize(strnlen(name.c_str(), name.size()));
  // Counted from the stored length and not from the trimmed name: 13 bytes are followed by 3 of
  // padding, 8 by none.
  if (const int pad = (4 - n % 4) % 4; pad <= stream.blockRemaining())
    stream.seekRelative(pad);
  const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
  bool dots = false;
  // Compares whole path components: "a/../b" is caught at its second one, while "a..b" passes. The
  // bound includes name.size() so that an empty last component ends the loop normally.
  for (size_t at = 0; at <= name.size() && !dots;)
  {
    const size_t end = name.find_first_of("/\\", at);
    const size_t stop = end == std::string::npos ? name.size() : end;
    dots = name.compare(at, stop - at, "..") == 0;
    at = stop + 1;
  }
  if (name.empty() || absolute || dots)
    return nullptr;
  // The caller owns the block; LevelEnvironment keeps it in streamingDesc.
  DataBlock *desc = new DataBlock;
  desc->load(name.c_str());
  return desc;
}
} // namespace

void (*post_fx_blur_mask_hook)(PostFx &fx) = nullptr;

LevelEnvParams read_level_env_params(IGenLoad &stream)
{
  LevelEnvParams p;
  p.fog = read_int(stream) != 0;
  p.exp2 = read_int(stream) != 0;
  // Both fogs start out equal, so a section without the second one leaves usable values in its
  // fields.
  p.density = p.density2 = read_float(stream);
  p.color = p.color2 = E3DCOLOR(uint32_t(read_int(stream)));
  p.zNear = read_float(stream);
  p.zFar = read_float(stream);
  // The six fields above take 24 bytes and the rest is optional, recognised only by the bytes
  // left. A section of 28 bytes adds the sky scale, 32 the scale and the sky angle, 40 the scale
  // and the second fog, and 44 all of them.
  if ((p.hasSkyScale = stream.blockRemaining() >= 4))
    p.skyScale = read_float(stream);
  if ((p.hasSecondFog = stream.blockRemaining() >= 12))
  {
    p.density2 = read_float(stream);
    p.color2 = E3DCOLOR(uint32_t(read_int(stream)));
    p.fogAngle = read_float(stream);
  }
  if ((p.hasSkyAngle = stream.blockRemaining() >= 4))
    p.skyAngle = read_float(stream);
  return p;
}

void load_roadmap_block(IGenLoad &stream, const char *level_name)
{
  const int32_t version = read_int(stream);
  if (version != 1)
  {
    set_fatal_location("scene/easyLoad", 120);
    fatal_error("unsupported roadmap version [%d]", version);
  }
  // Without a loader the data stays unread, yet load_level_tag reports the section as taken.
  if (road_map_loader)
    road_map_loader(stream, level_name);
}

bool load_level_tag(uint32_t t, IGenLoad &stream, Tab<TextureId> &)
{
  switch (t)
  {
    case tag('R', 'd', 'M', 'p'): load_roadmap_block(stream, get_level_name()); return true;
    case tag('S', 'H', '3', 'L'): load_sh_volume(stream); return true;
    case tag('N', 'L', '2', 'D'): load_default_sh_lighting(stream); return true;
    case tag('P', 'O', 'F', 'X'): return read_post_fx(stream);
    case tag('V', 'I', 'S', 'R'):
    {
      // Separate declarators are evaluated left to right, so r1 is the first float in the file.
      // Two reads written as arguments of one call would have no fixed order.
      const float r1 = read_float(stream), r2 = read_float(stream);
      if (SceneVisibility *vis = game_scene().sceneVisibility)
        vis->setVisRange(r1, r2, vis_range_mul);
      return true;
    }
    case tag('S', 'h', 'G', 'V'):
    {
      DataBlock blk;
      if (read_block(stream, blk))
        apply_shader_globals_from_blk(&blk);
      return true;
    }
    default: return false;
  }
}

bool LevelDataClient::handleSection(int, uint32_t t, IGenLoad &stream, Tab<TextureId> &ids)
{
  if (load_level_tag(t, stream, ids))
    return true;
  switch (t)
  {
    case tag('E', 'N', 'V', 'P'):
    {
      const LevelEnvParams p = read_level_env_params(stream);
      GameScene &scene = game_scene();
      const E3DCOLOR color2 = p.hasSecondFog ? p.color2 : scene.baseFogColor[1];
      scene.setLevelFog(p.fog, p.exp2, p.color, color2, p.density, p.density2, p.hasSecondFog ? p.fogAngle : scene.fogAngle);
      if (!p.hasSecondFog)
        scene.fogColor[1] = p.color; // the colour in use follows colour 1; the base colour 2 stays
      scene.zNear = p.zNear;
      scene.zFar = p.zFar;
      if (p.hasSkyScale)
        set_sky_scale(p.skyScale);
      if (p.hasSkyAngle)
        level_environment().skyAngle = p.skyAngle;
      return true;
    }
    // Recognised but not used: returning true keeps them apart from unknown tags, which give
    // false.
    case tag('a', 'C', 'A', 'M'):
    case tag('S', 'N', 'D', 'S'):
    case tag('O', 'P', 'L', 'S'):
    case tag('V', 'F', 'o', 'g'):
    case tag('S', 'O', 'b', 'j'): return true;
    case tag('R', 'E', 'p', 'r'): return read_block(stream, levelData);
    case tag('h', 's', 'e', 't'):
      for (int &v : level_load_params.landParams)
        v = read_int(stream);
      return true;
    // Only the position is noted; load_land reads the data later from the file itself.
    case tag('h', 'm', 'a', 'p'): level_load_params.heightmapPos = stream.tell(); return true;
    case tag('g', 'r', 's', 'H'):
    case tag('g', 'r', 's', 'L'): load_grass_layer(t, stream, ids); return true;
    case tag('\0', '\0', 'R', 'T'):
    case tag('\0', 'F', 'R', 'T'):
    case tag('N', 'X', 'R', 'T'):
    case tag('U', '_', 'R', 'T'): return game_phys_world && game_phys_world->loadLevelTag(int(t), stream);
    default: return false;
  }
}

bool LevelEnvironment::handleSection(int dump_id, uint32_t t, IGenLoad &stream, Tab<TextureId> &ids)
{
  // There is no return here, so the section runs on through the tests below.
  if (dump_id == -1 && t == tag('S', 'T', 'R', 'M'))
  {
    delete streamingDesc;
    streamingDesc = read_streaming_desc(stream);
  }
  // The world comes first, so the environment's own ray tracers receive only what it did not take.
  // get_level_ray_tracers prefers the world in the same way.
  if (game_phys_world && game_phys_world->loadLevelTag(int(t), stream))
    return true;
  if (t == tag('\0', 'F', 'R', 'T'))
    return rayTracers.addFromStream(stream, dump_id) != -1;
  // Streamed pieces must not change settings that hold for the whole level.
  if (dump_id == -1 && load_level_tag(t, stream, ids))
    return true;
  if (t == tag('R', 'E', 'p', 'r'))
  {
    DataBlock blk;
    if (read_block(stream, blk))
    {
      if (game_phys_world)
        game_phys_world->load(blk);
      level_fx_load(blk);
    }
    return true;
  }
  if (dump_id == -1 && t == tag('E', 'N', 'V', 'P'))
  {
    // Only the sky scale is used; fog and clip distances stay as apply_default_level_settings left
    // them.
    const LevelEnvParams p = read_level_env_params(stream);
    if (p.hasSkyScale)
      set_sky_scale(p.skyScale);
  }
  // Unknown tags are accepted here, unlike in LevelDataClient.
  return true;
}
