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
  const float nearRange = fadeStart, farRange = visRange, near2 = nearRange * nearRange, far2 = farRange * farRange;
  renderer.beginRender(farRange);
  const float cell = data.cellSize;
  const int x0 = int(std::floor((cameraPos.x - farRange) / cell)), x1 = int(std::ceil((cameraPos.x + farRange) / cell));
  const int z0 = int(std::floor((cameraPos.z - farRange) / cell)), z1 = int(std::ceil((cameraPos.z + farRange) / cell));
  TMatrix tm;
  uint32_t color, random;
  float keep;
  for (int z = z0; z <= z1; z++)
    for (int x = x0; x <= x1; x++)
    {
      if (!data.getInstance(x, z, tm, color, random, keep))
        continue;
      const float dx = tm.col[3].x - cameraPos.x, dz = tm.col[3].z - cameraPos.z;
      const float d = (1 - keep * keep) * thinning * near2 + dx * dx + dz * dz;
      if (d >= far2)
        continue;
      renderer.addInstance(tm, color, d < near2 ? 1.0f : (far2 - d) / (far2 - near2), random);
    }
  renderer.endRender();
}
