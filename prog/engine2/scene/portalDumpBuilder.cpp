// The PORT reader's side of portal visibility: instances made per dump and destroyed with it.
#include <scene/mvu_portalDump.h>

#include <3d/mvu_portalVis.h>
#include <scene/mvu_binDump.h>

#include <vector>

namespace
{
class PortalDumpBuilder final : public IDumpPortalBuilder
{
public:
  int buildPortals(Mesh &mesh) override
  {
    built.push_back(create_portal_visibility(mesh));
    return int(built.size()) - 1;
  }
  void removePortals(int handle) override
  {
    if (handle < 0 || handle >= int(built.size()) || !built[size_t(handle)])
      return;
    PortalVisibility *pv = built[size_t(handle)];
    built[size_t(handle)] = nullptr;
    // Only while it is registered: someone else may have destroyed it already.
    for (int i = 0; i < portal_visibility_count(); i++)
      if (get_portal_visibility(i) == pv)
      {
        pv->destroy();
        return;
      }
  }

private:
  std::vector<PortalVisibility *> built;
};

PortalDumpBuilder builder;
} // namespace

void install_portal_dump_builder(bool on) { set_dump_portal_builder(on ? &builder : nullptr); }
