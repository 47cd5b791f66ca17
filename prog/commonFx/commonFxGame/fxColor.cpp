/*
 * Submits finished quads and strips to the effect interface and picks atlas frames. The strip
 * scratch must be grown for a ribbon's segments before its points are drawn.
 */
#include "fxColor.h"

#include <math.h>
#include <shaders/mvu_dynShaderBuf.h>

void fx_keep_order(std::vector<int> &order, size_t count)
{
  if (order.size() == count)
    return;
  order.resize(count);
  for (size_t i = 0; i < count; i++)
    order[i] = int(i);
}

void fx_draw_quads(int blendMode, TextureId texture, std::vector<FxQuad> &quads, bool sorted, std::vector<int> &order)
{
  FxInterface::set_blend_mode(blendMode);
  FxInterface::set_texture(texture, 0);
  FxInterface::render_quads(quads.data(), int(quads.size()), sorted ? order.data() : nullptr);
}

int fx_atlas_frame(float x, int frames)
{
  const float f = nearbyintf(x - 0.5f);
  // Turns NaN, infinities and values too large for an int into frame 0. With 4 frames, x 4.2
  // rounds to 4 and wraps to 0, while -0.7 rounds to -1 and becomes 3.
  if (!(fabsf(f) < 1e9f))
    return 0;
  int frame = int(fmodf(f, float(frames)));
  return frame < 0 ? frame + frames : frame;
}

void FxStripScratch::grow(int segments)
{
  if (int(verts.size()) < 2 * segments + 2)
    verts.resize(size_t(2 * segments + 2));
  // Starts after the quads already indexed, so growing only appends.
  for (int k = int(indices.size()) / 6; k < segments; k++)
    indices.insert(indices.end(), {2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 1, 2 * k + 3, 2 * k + 2});
}

void FxStripScratch::draw(int points)
{
  if (DynamicShadersBuffer *buffer = FxInterface::get_buffer(); buffer && points > 1)
    buffer->addFaces(verts.data(), 2 * points, indices.data(), 2 * points - 2);
}
