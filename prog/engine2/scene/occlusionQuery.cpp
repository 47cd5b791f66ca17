// Hardware occlusion query holders: a ring of three driver queries per object, polled without waiting.
#include <scene/mvu_visibility.h>

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <shaders/mvu_shaderMesh.h>

#include <initializer_list>

OcclusionQuery *SceneVisibility::createQuery(IVisObject *object)
{
  if (!hwOcclusion)
    return nullptr;
  OcclusionQuery *q = new OcclusionQuery(object, *this);
  liveQueries.append(q);
  return q;
}

void SceneVisibility::releaseQueries()
{
  for (OcclusionQuery *q : liveQueries)
    q->releaseQueries();
}

void SceneVisibility::forget(OcclusionQuery *query)
{
  for (Tab<OcclusionQuery *> *list : {&boxQueryList, &liveQueries})
    for (int i = list->size() - 1; i >= 0; i--)
      if ((*list)[i] == query)
        list->erase(i);
}

OcclusionQuery::~OcclusionQuery()
{
  owner.forget(this);
  releaseQueries();
}

void OcclusionQuery::release()
{
  if (--refCount == 0)
    delete this;
}

void OcclusionQuery::collectResults()
{
  while (readCount != writeCount)
  {
    const int slot = readCount % RING;
    // A failed poll (a lost device among them) counts as not ready.
    const int pixels = Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_RESULT, queries[slot], nullptr, nullptr);
    if (pixels < 0)
      break;
    (drawKind[slot] ? drawVisible : boxVisible) = pixels > 0;
    readCount++;
  }
}

void OcclusionQuery::beginQuery()
{
  if (scheduled == 0)
    return;
  // Geometry queued before the object must not count.
  shadermesh_flush_cache();
  const int slot = writeCount % RING;
  Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_BEGIN, &queries[slot], nullptr, nullptr);
  drawKind[slot] = 1;
}

// Only for a holder waiting on the box list (scheduled): the box stands for the object.
void OcclusionQuery::issueBoxQuery()
{
  if (scheduled == 0)
    return;
  const int slot = writeCount % RING;
  Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_BEGIN, &queries[slot], nullptr, nullptr);
  drawKind[slot] = 0;
}

void OcclusionQuery::endQuery()
{
  if (scheduled == 0)
    return;
  shadermesh_flush_cache();
  Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_END, queries[writeCount % RING], nullptr, nullptr);
  writeCount++;
  scheduled--;
}

void OcclusionQuery::reset()
{
  if (!owner.hwOcclusion)
    return;
  boxVisible = 1;
  drawVisible = 0;
  readCount = writeCount = 0;
  scheduled = 0;
}

void OcclusionQuery::releaseQueries()
{
  for (IDirect3DQuery9 *&q : queries)
    if (q)
      Driver3d::driver_command(Driver3d::DRV3D_COMMAND_QUERY_RELEASE, &q, nullptr, nullptr);
  readCount = writeCount = 0;
}
