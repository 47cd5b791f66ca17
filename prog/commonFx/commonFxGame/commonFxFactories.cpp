// The effect classes' factories and their registration with the Effect game-resource factory.
#include "commonFxFactories.h"

#include "animPlanesFx.h"
#include "bakedScriptedFx.h"
#include "bloodPs.h"
#include "rainPs.h"
#include "shellsPs.h"
#include "compoundPs.h"
#include "flowPs.h"
#include "insectsPs.h"
#include "leavesPs.h"
#include "lensFlareFx.h"
#include "trailFlowFx.h"
#include "trailFx.h"

#include <fx/mvu_commonFx.h>
#include <fx/mvu_effectFactory.h>
#include <fx/mvu_flareFx.h>
#include <gameRes/mvu_animEffectGameRes.h>

#include <string.h>
#include <type_traits>

namespace
{
// A class of this library by name; Fx is null for a class whose effects are not made yet (its
// resources yield no instance).
template <class Fx>
class FxFactory final : public EffectFactory
{
public:
  // Keeps the pointer, not a copy, so the name has to outlive the factory; the string literals
  // below do.
  explicit FxFactory(const char *name) : name(name) {}
  BaseEffectObject *create() override
  {
    // Decided at compile time, so new is not compiled for a void Fx, which would be an error.
    if constexpr (std::is_void_v<Fx>)
      return nullptr;
    else
    {
      // Classes with resources shared by all instances make them for the first one.
      if constexpr (requires { Fx::createClassResources(); })
        Fx::createClassResources();
      return new Fx;
    }
  }
  void freeClassResources() override
  {
    // For a class with no static freeClassResources the call does nothing.
    if constexpr (requires { Fx::freeClassResources(); })
      Fx::freeClassResources();
  }
  const char *getClassName() override { return name; }
  // Answers for the general effect class and nothing narrower: the CompoundPs factory returns
  // false for FX_CLASS_PARTICLE_SYSTEM, although a CompoundPs object returns true.
  bool isSubOf(unsigned classId) override { return classId == FX_CLASS_EFFECT; }

private:
  const char *name;
};

FxFactory<AnimPlanesFx> anim_planes_fx_factory("AnimPlanesFx");
FxFactory<BakedScriptedFx> baked_scripted_fx_factory("BakedScriptedFx");
FxFactory<BloodPs> blood_ps_factory("BloodPs");
FxFactory<Blood2Ps> blood2_ps_factory("Blood2Ps");
FxFactory<CompoundPs> compound_ps_factory("CompoundPs");
FxFactory<FlowPs> flow_ps_factory("FlowPs");
FxFactory<InsectsPs> insects_ps_factory("InsectsPs");
FxFactory<LeavesPs> leaves_ps_factory("LeavesPs");
FxFactory<LensFlareFx> lens_flare_fx_factory("LensFlareFx");
FxFactory<RainPs> rain_ps_factory("RainPs");
FxFactory<TrailFlowFx> trail_flow_fx_factory("TrailFlowFx");
FxFactory<TrailFx> trail_fx_factory("TrailFx");
FxFactory<ShellsPs> shells_ps_factory("ShellsPs");
FxFactory<FlareFx> flare_fx_factory("FlareFx");

// Both lookup and registration walk this table, so a factory defined above but not listed here is
// neither found nor registered.
EffectFactory *const FACTORIES[] = {&anim_planes_fx_factory, &baked_scripted_fx_factory, &blood_ps_factory,
  &blood2_ps_factory, &compound_ps_factory, &flow_ps_factory, &insects_ps_factory, &leaves_ps_factory,
  &lens_flare_fx_factory, &rain_ps_factory, &trail_flow_fx_factory, &trail_fx_factory, &shells_ps_factory,
  &flare_fx_factory};
} // namespace

// Compares names exactly, case included, so "bloodps" finds nothing. className must not be null,
// as strcmp reads it.
EffectFactory *find_common_fx_factory(const char *className)
{
  for (EffectFactory *f : FACTORIES)
    if (strcmp(f->getClassName(), className) == 0)
      return f;
  return nullptr;
}

// Registers the addresses of objects with static storage, which last until the program ends, so
// the pointers stay valid while it runs.
void register_common_fx_factories()
{
  for (EffectFactory *f : FACTORIES)
    register_effect_factory(f);
}
