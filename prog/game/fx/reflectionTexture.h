// The reflection texture "rtex": a screen-sized target that holds the frame's light glows (the effects
// library's flare list), which reflective shaders read as the reflection of those lights. A level's
// settings switch it on (section "reflection", "use"); off, nothing touches the driver.
#pragma once
#include <3d/mvu_texMgr.h>

class BaseTexture;
class CfgReader;

namespace ReflectionTexture
{
// Fatal "Driver3d error:\n%s" when the target can't be made, "Shader variable '%s' not found." without
// "rtex". A target of an earlier level is released first.
void init(CfgReader &level);
void render(float dt);
void setShaderVars();
void release();

BaseTexture *target();
TextureId target_id();
} // namespace ReflectionTexture
