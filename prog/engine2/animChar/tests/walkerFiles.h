// A small walker for the character tests and the description fuzzer: a pelvis and two legs as boxes
// in the demo's "dynamic_sh" class, one walk clip that steps the legs along z, written with the
// project's writers as a "DynScene" file, a clip file and a description.
#pragma once
#include <animWriter.h>
#include <byteWriter.h>
#include <modelWriter.h>
#include <nodeTreeWriter.h>
#include <resFileWriter.h>

#include <filesystem>
#include <fstream>
#include <string>

inline void write_text(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

inline std::string walker_model_text()
{
  return "resource:t=\"walker\"\n"
         "node:t=\"@root\"; node:t=\"Pelvis\"; node:t=\"Leg_L\"; node:t=\"Leg_R\"\n"
         "material{ class:t=\"dynamic_sh\"; value:p4=0.8, 0.2, 0.2, 1; }\n"
         "lod{ range:r=1000\n"
         " node{ id:i=1; mesh{ name:i=-1; material:i=0; box{ min:p3=-0.2, -0.1, -0.1; max:p3=0.2, 0.1, 0.1; } } }\n"
         " node{ id:i=2; mesh{ name:i=-1; material:i=0; box{ min:p3=-0.05, -0.9, -0.05; max:p3=0.05, 0, 0.05; } } }\n"
         " node{ id:i=3; mesh{ name:i=-1; material:i=0; box{ min:p3=-0.05, -0.9, -0.05; max:p3=0.05, 0, 0.05; } } }\n"
         "}\n";
}
inline std::vector<NodeTreeWriterNode> walker_bones()
{
  std::vector<NodeTreeWriterNode> b = {{"Root", -1}, {"Pelvis", 0}, {"Leg_L", 1}, {"Leg_R", 1}};
  b[1].local.col[3] = Point3(0, 1, 0);
  b[2].local.col[3] = Point3(-0.1f, 0, 0);
  b[3].local.col[3] = Point3(0.1f, 0, 0);
  return b;
}
// Keys 0 and 50 of 100 (one second): the left leg forward then back.
inline std::vector<uint8_t> walk_clip()
{
  AnimWriterClip clip;
  clip.track(ANIM_KIND_POINT3, CHANNEL_POS, "Leg_L").point3(0, {-0.1f, 0, 0.3f}).point3(50, {-0.1f, 0, -0.3f}).point3(100, {-0.1f, 0, 0.3f});
  clip.track(ANIM_KIND_POINT3, CHANNEL_POS, "Leg_R").point3(0, {0.1f, 0, -0.3f}).point3(50, {0.1f, 0, 0.3f}).point3(100, {0.1f, 0, -0.3f});
  return anim_clip_bytes(clip, 0x200);
}
inline std::vector<uint8_t> walker_scene_file()
{
  ModelRecord model;
  std::string name, error;
  if (!model_from_text(walker_model_text(), "walker", model, name, error))
    return {};
  return resource_file_bytes(DYNSCENE_CLASS_ID, dynscene_bytes(node_tree_bytes(walker_bones()), DYNOBJ_CLASS_ID, model_bytes(model)));
}
inline std::string graph_text(const std::string &extra = "")
{
  return "animGraph{ AnimBlendNodeLeaf{ a2d:t=\"./walk.a2d\"; continuous{ name:t=\"walk\"; start:i=0; end:i=100; time:r=1; } }"
         " root:t=\"walk\" }\n" +
         extra;
}
// chars/walker.dsc, chars/walk.a2d and the description chars/walker.blk.
inline void write_walker(const std::string &folder)
{
  std::filesystem::create_directories(folder);
  write_bytes_file((folder + "/walker.dsc").c_str(), walker_scene_file());
  write_bytes_file((folder + "/walk.a2d").c_str(), walk_clip());
  write_text(folder + "/walker.blk", "scene{ dat:t=\"./walker.dsc\"; centerForLod:t=\"elv\"; no_anim_dist:r=4; no_render_dist:r=10;"
                                     " bsphere_rad:r=1; }\n" + graph_text());
}
