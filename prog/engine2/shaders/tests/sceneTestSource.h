// Classes of the render-scene tests: an opaque and a transparent flat class, an alpha-tested one, a
// water one and a decal one, with the variables the scene loader looks up by name.
#pragma once
#include <string>

inline std::string scene_test_source()
{
  const std::string pos = R"(channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; })";
  auto cls = [&](const char *name, const std::string &vars, int flags) {
    return std::string("class{ name:t=\"") + name + "\"\n" + vars + "variant{ vertexSize:i=12; flags:i=" +
           std::to_string(flags) + "\n" + pos + " } }\n";
  };
  return std::string("registers:i=16\n") + cls("scene_flat", "", 0) + cls("scene_trans", "", 1) +
         cls("scene_atest", "var{ name:t=\"atest\"; type:t=\"int\"; value:i=1; }\n", 0) +
         cls("scene_water", "var{ name:t=\"reflectionTex\"; type:t=\"texture\"; }\n"
                            "var{ name:t=\"refractionTex\"; type:t=\"texture\"; }\n", 0) +
         cls("scene_decal", "var{ name:t=\"decal\"; type:t=\"int\"; value:i=1; }\n", 0);
}
