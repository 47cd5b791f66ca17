// The script class "VehicleAttachments": instances come from IPhysCar::getAttachments only and are cut
// off when their car goes, so a script that keeps one gets "Invalid Instance Type", never a stale set.
#include "vehicleAttachmentsScript.h"
#include "vehicleAttachments.h"
#include <sqplus/mvu_sqplus.h>

using SqPlus::SQClassDef;

namespace
{
// Looks the item up through set.item, which gives null for an index outside the list, -1 included,
// and then tests its kind. The static_cast is unchecked, so a caller must pair T with the matching
// kind, as in SoundAttachment with ATTACH_SOUND.
template <class T>
T *item_as(VehicleAttachments &set, int index, int kind)
{
  AttachmentItem *it = set.item(index);
  return it && it->isKindOf(kind) ? static_cast<T *>(it) : nullptr;
}

void attach_model(VehicleAttachments &set, const char *name, TMatrix &tm, bool deform) { set.attachModel(name, tm, deform); }
void remove_attached_models(VehicleAttachments &set) { set.removeAttachedModels(); }
int get_helper_id(VehicleAttachments &set, const char *name) { return set.getHelperId(name); }

bool get_helper_wtm(VehicleAttachments &set, int index, TMatrix &out)
{
  // The matrix is the one stored in the item, not worked out here; a bad index leaves out
  // untouched and returns false.
  AttachmentItem *it = set.item(index);
  if (it)
    out = it->wtm;
  return it != nullptr;
}

// Same contract as get_helper_wtm, but the matrix is relative to the car and still needs a car
// matrix in front of it to become a world one.
bool get_helper_tm(VehicleAttachments &set, int index, TMatrix &out)
{
  AttachmentItem *it = set.item(index);
  if (it)
    out = it->localTm;
  return it != nullptr;
}

bool place_character(VehicleAttachments &set, int index, const char *res)
{
  CharacterAttachment *c = item_as<CharacterAttachment>(set, index, ATTACH_CHARACTER);
  if (c)
    c->placeCharacter(res);
  // True says only that the index is a character item; whether the resource could be placed is not
  // reported.
  return c != nullptr;
}

// The animation graphs of this engine have no named states: a placed character keeps its pose.
bool set_character_state(VehicleAttachments &set, int index, const char *state)
{
  CharacterAttachment *c = item_as<CharacterAttachment>(set, index, ATTACH_CHARACTER);
  // Stricter than place_character: a character item that holds no character yet also gives false.
  if (!c || !c->character)
    return false;
  c->setState(state);
  return true;
}

bool set_sound_state(VehicleAttachments &set, int index, bool on) { return set.setSoundState(index, on); }

bool set_sound_param(VehicleAttachments &set, int index, const char *name, float value)
{
  SoundAttachment *s = item_as<SoundAttachment>(set, index, ATTACH_SOUND);
  if (s)
    s->setParam(name, value);
  // True for a sound item whatever the name, while set_sound_state also gives false when the item
  // has no sound.
  return s != nullptr;
}

bool set_fx_state(VehicleAttachments &set, int index, bool on)
{
  EffectAttachment *e = item_as<EffectAttachment>(set, index, ATTACH_EFFECT);
  if (e)
    e->setActive(on);
  return e != nullptr;
}

void set_lights(VehicleAttachments &set, bool on) { set.setLights(on); }
void set_alarm_signal(VehicleAttachments &set, bool on) { set.setAlarmSignal(on); }
void explode(VehicleAttachments &set, bool on) { set.explode(on); }
int get_num_exhausts(VehicleAttachments &set) { return set.exhaustCount(); }

// An exhaust that is not there leaves the out matrix as it was.
void get_exhaust_wtm(VehicleAttachments &set, int i, TMatrix &out)
{
  if (AttachmentItem *e = set.exhaustItem(i))
    out = e->wtm;
}

// Works from the caller's car matrix instead of the stored wtm, so a script can ask about a car
// pose of its own choosing. With an unrotated carTm at (10, 0, 0) and an exhaust at (0, 0, -2) on
// the car, out lands at (10, 0, -2).
void calc_exhaust_wtm(VehicleAttachments &set, int i, TMatrix &carTm, TMatrix &out)
{
  if (AttachmentItem *e = set.exhaustItem(i))
    out = carTm * e->localTm;
}

void mute_engine(VehicleAttachments &set, bool on)
{
  // The flag is inverted: on means muted, so it becomes setPlaying(false). A set without an engine
  // sound ignores the call.
  if (EngineSoundAttachment *e = set.engineItem())
    e->setPlaying(!on);
}

// A std::string must not be assigned a null pointer, so a null name clears the preset instead.
void set_wheel_params_preset(VehicleAttachments &set, const char *name) { set.wheelPreset = name ? name : ""; }
} // namespace

void register_vehicle_attachments()
{
  SQClassDef<VehicleAttachments>("VehicleAttachments")
    .func(&attach_model, "attachModel")
    .func(&remove_attached_models, "removeAttachedModels")
    .func(&get_helper_id, "getHelperId")
    .func(&get_helper_wtm, "getHelperWtm")
    .func(&get_helper_tm, "getHelperTm")
    .func(&place_character, "placeCharacter")
    .func(&set_character_state, "setCharacterState")
    .func(&set_sound_state, "setSoundState")
    .func(&set_sound_param, "setSoundParam")
    .func(&set_fx_state, "setFxState")
    .func(&set_lights, "setLights")
    .func(&set_alarm_signal, "setAlarmSignal")
    .func(&explode, "explode")
    .func(&get_num_exhausts, "getNumExhausts")
    .func(&get_exhaust_wtm, "getExhaustWtm")
    .func(&calc_exhaust_wtm, "calcExhaustWtm")
    .func(&mute_engine, "muteEngine")
    .func(&set_wheel_params_preset, "setWheelParamsPreset");
}

bool push_vehicle_attachments(HSQUIRRELVM v, IPhysCar *car)
{
  VehicleAttachments *set = VehicleAttachments::of(car);
  if (!set || !SqPlus::PushReference(v, set))
    return false;
  // Index -1 is the instance just pushed, so this has to follow the push directly. The reference
  // is tied to the car, since the set goes with it.
  SqPlus::track_native_ref(v, -1, car);
  return true;
}
