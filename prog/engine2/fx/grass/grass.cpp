/*
 * Reads a level's grass block and draws the blades around the camera. Loading checks the version,
 * resolves the texture index, then lets the renderer and the cell data read their parts from the
 * one stream in turn. Rendering turns the visible range into a rectangle of cells, has the data
 * walk it and hands the instances in range, each with a fade, to the renderer between beginRender
 * and endRender.
 */
#include <fx/mvu_grass.h>
#include <ioSys/mvu_genIo.h>
#include <debug/mvu_fatal.h>

#include <cmath>
#include <memory>

Grass *Grass::readLevelBlock(IGenLoad &stream, const TextureId *textures, int textureCount, TextureId &tex)
{
  uint32_t version = 0;
  stream.read(&version, 4);
  if (version != GRASS_BLOCK_VERSION)
    fatal_error("Wrong grass version, current is %c%c%c%c", char(version), char(version >> 8), char(version >> 16),
      char(version >> 24));
  const int index = stream.readInt();
  tex = index >= 0 && index < textureCount ? textures[index] : BAD_TEXTUREID;
  // The fatal path may throw (tests, fuzzing): nothing half-read stays behind.
  std::unique_ptr<Grass> grass(new Grass);
  grass->renderer.load(stream);
  grass->data.load(stream);
  grass->fadeStart = stream.readReal();
  grass->visRange = stream.readReal();
  grass->thinning = stream.readReal();
  return grass.release();
}

Grass *Grass::loadLevelBlock(IGenLoad &stream, const TextureId *textures, int textureCount)
{
  TextureId tex = BAD_TEXTUREID;
  Grass *grass = readLevelBlock(stream, textures, textureCount, tex);
  grass->renderer.init(tex, 1500, nullptr);
  return grass;
}

void Grass::render()
{
  const float nearRange = fadeStart, farRange = visRange;
  renderer.beginRender(farRange);
  const float cell = data.cellSize;
  // Rounding outwards keeps partly covered cells: a camera at 5 with range 8 and cell 2 gives -2
  // to 7.
  const int x0 = int(std::floor((cameraPos.x - farRange) / cell)), x1 = int(std::ceil((cameraPos.x + farRange) / cell));
  const int z0 = int(std::floor((cameraPos.z - farRange) / cell)), z1 = int(std::ceil((cameraPos.z + farRange) / cell));
  struct Cull
  {
    Grass &grass;
    float near2, far2;
  } cull{*this, nearRange * nearRange, farRange * farRange};
  data.forEachInstance(x0, x1, z0, z1,
    [](void *context, const TMatrix &tm, uint32_t color, uint32_t random, float keep) {
      const Cull &c = *static_cast<const Cull *>(context);
      const Point3 &cam = c.grass.cameraPos;
      const float dx = tm.col[3].x - cam.x, dz = tm.col[3].z - cam.z;
      // Blades with a low keep count as farther away and vanish sooner: with thinning 0.5 and
      // near2 9, keep 0 adds 4.5 and keep 1 adds nothing. The fade divides only when near2 <= d <
      // far2, so its divisor is positive.
      const float d = (1 - keep * keep) * c.grass.thinning * c.near2 + dx * dx + dz * dz;
      if (d < c.far2)
        c.grass.renderer.addInstance(tm, color, d < c.near2 ? 1.0f : (c.far2 - d) / (c.far2 - c.near2), random);
    },
    &cull);
  renderer.endRender();
}
