// The registry of shadow receivers: each entry holds its receiver, the shadow material holder of its
// shader and the geometry its last prepare step gave. Each entry holds a reference on the object shadows.
#include <fx/mvu_objectShadows.h>

#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_timer.h>
#include <shaders/mvu_shMaterial.h>

#include <vector>

namespace
{
// Ties each registered receiver to its material, its reference on the object shadows and the
// outcome of the latest prepare. shadow_receivers_prepare overwrites the results for one caster
// volume, and they are read back by index until the next prepare. Registering or unregistering can
// move entries, so an index holds only while the list is unchanged.
struct Entry
{
  ShadowReceiver *receiver;
  ShadowMaterialHolder *holder;
  const ShadowDrawList *result;
  ObjectShadows *shadows;
};
std::vector<Entry> receivers;
} // namespace

void ShadowReceiver::registerReceiver(ShadowReceiver *receiver)
{
  ObjectShadows *shadows = ObjectShadows::acquire();
  ShadowMaterialHolder *holder = shadows->createReceiverMaterial(receiver->shaderName());
  if (!holder->material || !receiver->checkChannels(holder->material))
    MVU_FATAL("invalid channels for: %s", receiver->shaderName());
  holder->getElem();
  receivers.push_back({receiver, holder, nullptr, shadows});
}

void ShadowReceiver::unregisterReceiver(ShadowReceiver *receiver)
{
  for (size_t i = 0; i < receivers.size(); i++)
    if (receivers[i].receiver == receiver)
    {
      // Copied out first because the erase destroys the entry. The reference goes last, so the
      // object shadows still exist while onUnregister runs.
      ObjectShadows *shadows = receivers[i].shadows;
      receivers.erase(receivers.begin() + std::ptrdiff_t(i));
      receiver->onUnregister();
      shadows->release();
      return;
    }
}

int shadow_receivers_count() { return int(receivers.size()); }
ShadowReceiver *shadow_receiver_get(int i) { return receivers[size_t(i)].receiver; }
ShadowMaterialHolder *shadow_receiver_get_data(int i) { return receivers[size_t(i)].holder; }
const ShadowDrawList *shadow_receiver_get_result(int i) { return receivers[size_t(i)].result; }

bool shadow_receivers_any_wants(const BSphere3 &sphere)
{
  for (const Entry &e : receivers)
    if (e.receiver->wantsShadow(sphere))
      return true;
  return false;
}

void shadow_receivers_update()
{
  // Read once, so that the receivers all update to the same time.
  const int64_t now = getCurTime();
  for (const Entry &e : receivers)
    e.receiver->update(now);
}

bool shadow_receivers_prepare(const BBox3 &box, const Point3 &dir)
{
  bool any = false;
  for (Entry &e : receivers)
  {
    // Stored even when null, which clears the previous caster's result; the loop therefore cannot
    // stop at the first hit.
    e.result = e.receiver->prepareForCaster(box, dir);
    any = any || e.result;
  }
  return any;
}
