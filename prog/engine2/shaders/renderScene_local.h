// Shared by the render scene's loading, set-up and drawing files.
#pragma once

class ShaderMesh;

// The id of a shader variable the scene cannot work without: a missing one is fatal.
int required_shader_variable(const char *name);

// Looked up again by every scene construction.
extern int global_transp_r_vid, lightmap_scale_vid;

// The water height read last belongs to a mesh that may be gone: forget it.
void forget_scene_water_mesh();
