// A PORT section body (unused word, mesh stream) either ends in a fatal error, leaving nothing registered,
// or gives an instance that answers point and camera queries inside its arrays.
#include <3d/mvu_portalVis.h>
#include <mesh/mvu_mesh.h>

#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope scope;
  Mesh m;
  PortalVisibility *pv = nullptr;
  try
  {
    MemoryLoadStream in(data, int(size));
    in.seekRelative(4);
    m.load(in);
    pv = create_portal_visibility(m);
  }
  catch (const mvu::FatalError &)
  {
    if (get_portal_visibility())
      __builtin_trap();
    return 0;
  }
  for (int i = 0; i < m.vert.size() && i < 8; i++)
  {
    const Point3 &p = m.vert[i];
    pv->findSector(p.x + 0.25f, p.y + 0.25f, p.z + 0.25f);
    TMatrix view = TMatrix::IDENT;
    view.col[3] = -p;
    portal_vis_compute(view, p, 1.f, 1.f, 0.1f, nullptr);
  }
  pv->destroy();
  return 0;
}
