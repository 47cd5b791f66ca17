// The receiver registry: entries in registration order, each with the material holder it draws with
// and the result of its last preparation.
#include <scene/mvu_shadowReceivers.h>

#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>
#include <math/mvu_random.h>
#include <osApiWrappers/mvu_timer.h>
#include <shaders/mvu_shMaterial.h>

namespace
{
struct Entry
{
  ShadowReceiver *receiver;
  // Null until the first shadow_receivers_prepare, then replaced by each later one.
  ShadowGeometry *result;
  ShadowMaterialHolder *materialHolder;
  IShadowReceiverMaterials *system; // counted; null without one
};
std::vector<Entry> shadow_receivers;
IShadowReceiverMaterials *(*acquire_system)() = nullptr;
int (*shadow_clock)() = nullptr;

// Receivers are matched by address, so one object can hold at most one entry.
int find(const ShadowReceiver *r)
{
  for (size_t i = 0; i < shadow_receivers.size(); i++)
    if (shadow_receivers[i].receiver == r)
      return int(i);
  return -1;
}
} // namespace

// The index buffers of the pieces belong to the entry and go with it.
ShadowGeomEntry::~ShadowGeomEntry()
{
  for (ShadowGeomPiece &p : pieces)
    if (p.ib)
      p.ib->destroy();
}

ShaderElement *ShadowMaterialHolder::getElem()
{
  if (!elem && material)
    elem = material->makeElem();
  return elem;
}

void set_shadow_receiver_materials(IShadowReceiverMaterials *(*acquire)()) { acquire_system = acquire; }
IShadowReceiverMaterials *acquire_shadow_receiver_materials() { return acquire_system ? acquire_system() : nullptr; }

// A second call for a registered receiver changes nothing and returns 0. Without a material system
// the receiver is still listed, with a null holder and no channel check.
int ShadowReceiver::registerReceiver()
{
  if (find(this) >= 0)
    return 0;
  IShadowReceiverMaterials *system = acquire_shadow_receiver_materials();
  ShadowMaterialHolder *holder = system ? system->createReceiverMaterial(getShaderName()) : nullptr;
  if (system && (!holder || !checkChannels(holder->material)))
  {
    // The reference is given back before the fatal error, because a handler that throws would skip
    // any later release.
    system->delRef();
    MVU_FATAL("invalid channels for: %s", getShaderName());
  }
  // Builds the shader element now rather than at the first draw.
  if (holder)
    holder->getElem();
  shadow_receivers.push_back({this, nullptr, holder, system});
  return onRegister();
}

void ShadowReceiver::unregisterReceiver()
{
  const int i = find(this);
  if (i < 0)
    return;
  // Taken out first, as the erase destroys the entry that holds it. The reference is dropped last,
  // so the system is still held while onUnregister runs.
  IShadowReceiverMaterials *system = shadow_receivers[size_t(i)].system;
  shadow_receivers.erase(shadow_receivers.begin() + i);
  onUnregister();
  if (system)
    system->delRef();
}

// The getters do not check i, which must lie in 0..count-1. Unregistering moves later entries
// down, so an index must not be kept across it.
int shadow_receivers_count() { return int(shadow_receivers.size()); }
ShadowReceiver *shadow_receiver_get(int i) { return shadow_receivers[i].receiver; }
ShadowMaterialHolder *shadow_receiver_get_data(int i) { return shadow_receivers[i].materialHolder; }
ShadowGeometry *shadow_receiver_get_result(int i) { return shadow_receivers[i].result; }

bool shadow_receivers_any_wants(const BSphere3 &caster)
{
  for (const Entry &e : shadow_receivers)
    if (e.receiver->wantsShadow(caster))
      return true;
  return false;
}

void shadow_receivers_update()
{
  // One time is read for all receivers. They must not register or unregister from update, which
  // would invalidate this loop's iterators.
  const int now = shadow_time_ms();
  for (const Entry &e : shadow_receivers)
    e.receiver->update(now);
}

bool shadow_receivers_prepare(const BBox3 &casterBox, const Point3 *lightDir)
{
  bool any = false;
  for (Entry &e : shadow_receivers)
  {
    // There is no early exit: each receiver has to replace its result, or one from an earlier
    // caster would remain.
    e.result = e.receiver->prepareForCaster(casterBox, lightDir);
    any |= e.result != nullptr;
  }
  return any;
}

int shadow_time_ms() { return shadow_clock ? shadow_clock() : int(getCurTime()); }
void set_shadow_clock(int (*clock)()) { shadow_clock = clock; }

// The drawing generator's 15 bits scaled to 0..1000 ms; the engine time wraps at 32 bits.
void reset_shadow_expiry(int32_t &expiry)
{
  // draw_rand() at 32767 gives 999.97, cut to 999, so the expiry lies 1500 to 2499 ms ahead.
  const float part = float(draw_rand()) * (1.0f / 32768.0f) * 1000.0f;
  expiry = int32_t(uint32_t(shadow_time_ms()) + 1500u + uint32_t(part));
}
