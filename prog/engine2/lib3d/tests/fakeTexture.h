// A texture that only counts, and a factory that makes such textures and remembers every call.
#pragma once
#include <3d/mvu_texMgr.h>
#include <memory>
#include <string>
#include <vector>

// Lets tests watch texture creation and release: a factory hands out textures that do nothing and
// logs the calls it gets. FakeFactory owns the textures it made, and releasing one just adds to
// the log, so pointers to them remain valid while the factory keeps them.
class FakeTexture final : public BaseTexture
{
public:
  void destroy() override {}
  int restype() const override { return RES3D_TEX; }
  void preload() override {}
  int ressize() const override { return 0; }
  int level_count() const override { return 1; }
  bool setAddress(int) override { return true; }
  bool setAddressU(int) override { return true; }
  bool setAddressV(int) override { return true; }
  bool setBorderColor(E3DCOLOR) override { return true; }
  bool setFilter(int) override { return true; }
  bool setMipFilter(int) override { return true; }
  bool setLodBias(float) override { return true; }
  bool setMaxMipLevel(int) override { return true; }
  bool setAnisotropy(int) override { return true; }
};

class FakeFactory final : public TextureFactory
{
public:
  BaseTexture *createTexture(TextureId id) override
  {
    created.push_back(id);
    // A null name can't build a std::string, so a fixed text takes its place.
    createdNames.push_back(texmgr_get_name(id) ? texmgr_get_name(id) : "(null)");
    // Checked after the logging, so refused calls also appear in created and createdNames.
    if (failing)
      return nullptr;
    made.push_back(std::make_unique<FakeTexture>());
    return made.back().get();
  }
  void releaseTexture(BaseTexture *texture, TextureId id) override { released.push_back({texture, id}); }

  bool failing = false;
  std::vector<TextureId> created;
  std::vector<std::string> createdNames;
  std::vector<std::unique_ptr<FakeTexture>> made;
  std::vector<std::pair<BaseTexture *, TextureId>> released;
};
