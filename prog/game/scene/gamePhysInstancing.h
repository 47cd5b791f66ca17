// Far cars drawn with hardware instancing: the frame's instance records gathered per shader mesh, and
// their draw with the "traffic_simple" shader from one shared 64 000-byte instance buffer, at most 1000
// records an upload, each element in its material's colour times the instance's tint. Private to the
// game scene module; main thread only.
#pragma once
#include <math/mvu_math3d.h>
#include <vector>

class ShaderMesh;
struct SH3Lighting;

// One instance in stream 1: the node's world matrix by rows (x, y, z components of the three axes and
// the position), then the tint, directional, ambient and light-direction colours.
struct CarInstance
{
  float rows[3][4];
  E3DCOLOR tint, directional, ambient, direction;
};
static_assert(sizeof(CarInstance) == 64, "instance record of the instanced car draw");

struct CarInstanceBatch
{
  ShaderMesh *mesh;
  std::vector<CarInstance> instances;
};

inline constexpr int CAR_INSTANCE_BUFFER_BYTES = 64000;
inline constexpr int MAX_CAR_INSTANCES_PER_DRAW = CAR_INSTANCE_BUFFER_BYTES / int(sizeof(CarInstance));

// The colours of a model drawn in that lighting with that tint (components 0..1); the rows are zero.
CarInstance car_instance_colors(const SH3Lighting &lighting, const Color4 &tint);
// The rows of a node drawn with that world matrix.
void place_car_instance(CarInstance &c, const TMatrix &node_tm);

// The instancing material, declarations and buffer, made on the first call; false (and nothing made)
// when the shader dump has no "traffic_simple" class.
bool car_instancing_ready();
// Draws every batch, uploads of at most MAX_CAR_INSTANCES_PER_DRAW records each, and empties the list.
// Driver failures are fatal ("Driver3d error:\n%s").
void draw_car_instance_batches(std::vector<CarInstanceBatch> &batches);
// Frees what car_instancing_ready made (a device that goes away, in tests).
void release_car_instancing();
