// The demo's intro film: a camera flight over a level text, each frame drawn by casting one ray a
// pixel at the level's nodes (flat colours per material, lit by a sun with shadows, fogged with the
// distance; a sky gradient where the ray meets nothing), letterboxed, and written as an Ogg Theora
// clip with a sound track beside it. It draws no textures, lightmaps or loose objects.
#pragma once
#include <math/mvu_math3d.h>
#include <theoraWriter.h>

#include <string>
#include <vector>

class DataBlock;

struct FilmTriangle
{
  Point3 p[3];
  Point3 color; // 0..1
};

// What a frame shows, colours 0..1. Triangles show both sides; a ground plane at groundY reaches the
// horizon under them.
struct FilmScene
{
  std::vector<FilmTriangle> tris;
  BBox3 bounds; // of the triangles
  float groundY = 0;
  Point3 groundColor{0.3f, 0.4f, 0.2f};
  Point3 toSun{0, 1, 0}; // unit
  Point3 sunColor{1, 1, 1}, ambient{0.3f, 0.3f, 0.3f};
  Point3 skyTop{0.3f, 0.35f, 0.6f}, skyHorizon{0.9f, 0.6f, 0.45f};
  Point3 fogColor{0.6f, 0.5f, 0.5f};
  float fogDensity = 0;
};

// The camera at a moment: the eye and the point it looks at (y up).
struct FilmKey
{
  float time = 0;
  Point3 eye, target;
};

struct FilmScript
{
  FilmScene scene;
  std::vector<FilmKey> keys; // in time order, one at least
  int width = 320, height = 240, fps = 25, frames = 75, quality = 32;
  int letterbox = 0;  // black rows at the top and at the bottom
  float fov = 60;     // horizontal, degrees
};

// The colour seen along the ray from origin in the unit direction dir.
Point3 film_ray_color(const FilmScene &scene, const Point3 &origin, const Point3 &dir);
// The camera at time t: eye and target eased between the keys around it, held before the first and
// after the last.
FilmKey film_camera(const std::vector<FilmKey> &keys, float t);
// Frame frame of the script, painted into the picture (of the script's size).
void paint_film_frame(const FilmScript &script, int frame, YuvPicture &picture);

// The script of a film text: the level text it names (level:t, read from the script's folder), the
// colour of each of its materials (color{ material:t; color:c }; a material without one is grey), the
// light, sky, fog and ground, the picture and the camera's keys (key{ time:r; eye:p3; target:p3 }).
// Throws std::invalid_argument naming what the text gets wrong.
FilmScript read_film_script(const DataBlock &text, const std::string &folder);
// Reads the script file and writes the clip and its sound track (a Vorbis file of the same length, no
// video); false with a message on standard error on failure.
bool write_film(const char *scriptPath, const char *videoPath, const char *soundTrackPath);
