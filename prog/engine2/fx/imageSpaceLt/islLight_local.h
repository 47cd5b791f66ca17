// The per-light shader variables, looked up once by the renderer and set by each light.
#pragma once

struct IslLightVars
{
  enum
  {
    POS,
    DIFFUSE,
    SPECULAR,
    ATTENUATION,
    PROJ_X,
    PROJ_Y,
    PROJ_Z,
    PROJ_SHADOW_X,
    PROJ_SHADOW_Y,
    PROJ_SHADOW_Z,
    TYPE,
    PROJ_TEX,
    SHADOW_MAP,
    PENUMBRA_MAP,
    SHININESS_AND_OFFSETS,
    SHADOW_MAP_SIZE,
    COUNT
  };
  static constexpr int MAX_SLOTS = 4;
  int id[MAX_SLOTS][COUNT];
  bool slotValid[MAX_SLOTS];
  bool ready;
};

// Slot 0 (the variables with suffix 1) is required; further slots exist when the dump has them.
void look_up_isl_light_vars();
extern IslLightVars isl_light_vars;
