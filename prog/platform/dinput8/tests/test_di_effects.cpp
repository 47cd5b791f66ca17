/*
 * Checks force feedback from effect creation down to the haptic calls that reach a scripted wheel.
 * Each test describes an effect with EffectDesc, creates it on the device and then reads the
 * joystick's call log through calls_of to see what was downloaded, updated, run or destroyed.
 * Acquisition decides much of the outcome: the wheel's device starts unacquired, and effects reach
 * the motor only while it is held exclusively. Effects belong to the test that made them, while
 * the device belongs to the fixture. The expected numbers follow from DirectInput's scale of 10000
 * and its microseconds being converted to SDL's 16-bit levels and milliseconds.
 */
#include "di_fixture.h"

#include <algorithm>

namespace
{
// Has no square wave and leaves out SDL_HAPTIC_LEFTRIGHT, which lets the tests below see what
// stands in for a square wave on this motor.
constexpr unsigned allKinds = SDL_HAPTIC_CONSTANT | SDL_HAPTIC_SINE | SDL_HAPTIC_TRIANGLE | SDL_HAPTIC_SAWTOOTHUP |
                              SDL_HAPTIC_SAWTOOTHDOWN | SDL_HAPTIC_RAMP | SDL_HAPTIC_SPRING | SDL_HAPTIC_DAMPER |
                              SDL_HAPTIC_INERTIA | SDL_HAPTIC_FRICTION | SDL_HAPTIC_GAIN | SDL_HAPTIC_AUTOCENTER |
                              SDL_HAPTIC_PAUSE;

// An effect on the X axis, as the joystick devices describe theirs: polar direction, endless.
struct EffectDesc
{
  // The effect points into this object's own arrays and at the caller's parameter block. Both must
  // outlive its use, and a copy of the object would still point at the arrays of the first one.
  DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
  // Polar angles are in hundredths of a degree, so 9000 is 90 degrees. The second entry is there
  // because the array needs one value per axis.
  LONG directions[2] = {9000, 0};
  DIEFFECT effect{};

  template <typename Params>
  EffectDesc(Params &params, DWORD axisCount = 2)
  {
    effect.dwSize = sizeof(DIEFFECT);
    effect.dwFlags = DIEFF_OBJECTOFFSETS | DIEFF_POLAR;
    effect.dwDuration = INFINITE;
    effect.dwGain = 10000;
    effect.dwTriggerButton = DIEB_NOTRIGGER;
    effect.cAxes = axisCount;
    effect.rgdwAxes = axes;
    effect.rglDirection = directions;
    // Params is deduced with its array bound: an array of two DICONDITION gives the size of both,
    // one condition per axis.
    effect.cbTypeSpecificParams = sizeof(Params);
    effect.lpvTypeSpecificParams = &params;
  }
};

// Filters a copy of the log and keeps its order, so back() is the latest call of that kind and
// size() counts them since the joystick was added.
std::vector<DiFakeHapticCall> calls_of(int id, DiFakeHapticCall::Op op)
{
  std::vector<DiFakeHapticCall> all = dinput8_fake_haptic_calls(id), some;
  std::copy_if(all.begin(), all.end(), std::back_inserter(some), [&](const auto &c) { return c.op == op; });
  return some;
}

class DiEffectTest : public DiTest
{
protected:
  void SetUp() override
  {
    // The base setup comes first because its reset forgets scripted joysticks; a wheel added
    // earlier would be gone.
    DiTest::SetUp();
    DiFakeJoystick wheel;
    wheel.name = "Force Wheel";
    wheel.hapticKinds = allKinds;
    id = dinput8_fake_add_joystick(wheel);
    d = joystick_device("Force Wheel");
  }

  // Hands the pointer back even when a failure is expected, so that callers can check it stayed
  // null. A non-null result is the caller's to release.
  IDirectInputEffect *create(REFGUID guid, const DIEFFECT *params, HRESULT expected = DI_OK)
  {
    IDirectInputEffect *e = nullptr;
    EXPECT_EQ(d->CreateEffect(guid, params, &e, nullptr), expected);
    return e;
  }

  // The id names the wheel in the scripted calls, and d is the DirectInput device on the same
  // wheel.
  int id = -1;
  IDirectInputDevice8A *d = nullptr;
};
} // namespace

TEST_F(DiEffectTest, EnumeratesEveryKindTheMotorCanPlay)
{
  struct Names
  {
    std::vector<std::string> list;
  } names;
  auto collect = [](LPCDIEFFECTINFOA info, LPVOID ref) -> BOOL {
    static_cast<Names *>(ref)->list.push_back(info->tszName);
    return DIENUM_CONTINUE;
  };
  ASSERT_EQ(d->EnumEffects(collect, &names, DIEFT_ALL), DI_OK);
  // Ten kinds come straight from the motor's flags: constant, ramp, sine, triangle, two sawtooths
  // and four conditions. The square wave is the eleventh, offered although SDL has no flag for it
  // here.
  EXPECT_EQ(names.list.size(), 11u);
  names.list.clear();
  ASSERT_EQ(d->EnumEffects(collect, &names, DIEFT_CONDITION), DI_OK);
  EXPECT_EQ(names.list, (std::vector<std::string>{"Spring", "Damper", "Inertia", "Friction"}));

  DIEFFECTINFOA info{};
  info.dwSize = sizeof(info);
  ASSERT_EQ(d->GetEffectInfo(&info, GUID_Square), DI_OK);
  EXPECT_EQ(DIEFT_GETTYPE(info.dwEffType), DIEFT_PERIODIC);
  // Custom forces are not offered, so asking about one fails as an unregistered effect and does
  // not return an empty description.
  EXPECT_EQ(d->GetEffectInfo(&info, GUID_CustomForce), DIERR_DEVICENOTREG);
}

TEST_F(DiEffectTest, ActuatorsAndTriggersAreMarked)
{
  struct Found
  {
    std::vector<DWORD> offsets;
  };
  auto collect = [](LPCDIDEVICEOBJECTINSTANCEA o, LPVOID ref) -> BOOL {
    static_cast<Found *>(ref)->offsets.push_back(o->dwOfs);
    EXPECT_TRUE(o->dwType & (DIDFT_FFACTUATOR | DIDFT_FFEFFECTTRIGGER));
    return DIENUM_CONTINUE;
  };
  Found actuators, triggers;
  // The force-feedback flag narrows the object type: only axes that are actuators come back, here
  // the first two. The second call does the same for buttons, and all four of the wheel's default
  // buttons can trigger effects.
  ASSERT_EQ(d->EnumObjects(collect, &actuators, DIDFT_AXIS | DIDFT_FFACTUATOR), DI_OK);
  EXPECT_EQ(actuators.offsets, (std::vector<DWORD>{DIJOFS_X, DIJOFS_Y}));
  ASSERT_EQ(d->EnumObjects(collect, &triggers, DIDFT_BUTTON | DIDFT_FFEFFECTTRIGGER), DI_OK);
  EXPECT_EQ(triggers.offsets.size(), 4u);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
  EXPECT_TRUE(caps.dwFlags & DIDC_FORCEFEEDBACK);
}

TEST_F(DiEffectTest, EffectsDownloadOnlyOnAnExclusiveDevice)
{
  DICONSTANTFORCE force{-5000};
  EffectDesc desc(force, 1);
  // DI_DOWNLOADSKIPPED is a success code: the effect object exists with its parameters, but
  // nothing has reached the motor, hence the empty log.
  IDirectInputEffect *e = create(GUID_ConstantForce, &desc.effect, DI_DOWNLOADSKIPPED);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(calls_of(id, DiFakeHapticCall::Create).empty());
  EXPECT_EQ(e->Download(), DIERR_NOTACQUIRED);
  EXPECT_EQ(e->Start(1, 0), DIERR_NOTACQUIRED);

  ASSERT_EQ(d->Acquire(), DI_OK);
  // Start downloads an effect that is not on the device yet, so one call leaves both a Create and
  // a Run in the log.
  ASSERT_EQ(e->Start(INFINITE, 0), DI_OK);
  auto created = calls_of(id, DiFakeHapticCall::Create);
  ASSERT_EQ(created.size(), 1u);
  const SDL_HapticConstant &c = created[0].params.constant;
  EXPECT_EQ(c.type, SDL_HAPTIC_CONSTANT);
  // -5000 of 10000 times 32767 is -16383.5, which rounds away from zero to -16384.
  EXPECT_EQ(c.level, -16384);  // half of full force, pushed the other way
  EXPECT_EQ(c.length, SDL_HAPTIC_INFINITY);
  EXPECT_EQ(c.direction.type, SDL_HAPTIC_POLAR);
  EXPECT_EQ(c.direction.dir[0], 9000);
  auto runs = calls_of(id, DiFakeHapticCall::Run);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].value, SDL_HAPTIC_INFINITY);
  DWORD status = 0;
  ASSERT_EQ(e->GetEffectStatus(&status), DI_OK);
  EXPECT_EQ(status, DIEGES_PLAYING);

  // Losing the device unloads the effect; the owner downloads it again after re-acquiring.
  ASSERT_EQ(d->Unacquire(), DI_OK);
  // The haptic effect is destroyed, but the DirectInput effect object and its parameters survive.
  // Its status then reads 0, neither playing nor an error.
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Destroy).size(), 1u);
  ASSERT_EQ(e->GetEffectStatus(&status), DI_OK);
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(d->Acquire(), DI_OK);
  EXPECT_EQ(e->Download(), DI_OK);
  // The earlier haptic effect is gone, so this download has to create a new one and cannot update
  // the old.
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Create).size(), 2u);
  e->Release();
  // Releasing the effect also frees its slot on the motor while the device is still acquired.
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Destroy).size(), 2u);
}

TEST_F(DiEffectTest, LostDeviceReportsInputLostToEffects)
{
  ASSERT_EQ(d->Acquire(), DI_OK);
  DIPERIODIC wave{5000, 0, 0, 100000};
  EffectDesc desc(wave);
  IDirectInputEffect *e = create(GUID_Sine, &desc.effect);
  ASSERT_NE(e, nullptr);
  // The device is a foreground one, so losing the focus takes its acquisition away without a call
  // to Unacquire.
  dinput8_set_foreground(false);
  LONG direction[2] = {18000, 0};
  desc.effect.rglDirection = direction;
  // A device lost this way answers DIERR_INPUTLOST, whereas one that was not acquired yet gives
  // DIERR_NOTACQUIRED. Callers can tell that they should acquire it again.
  EXPECT_EQ(e->SetParameters(&desc.effect, DIEP_DIRECTION), DIERR_INPUTLOST);
  dinput8_set_foreground(true);
  // Regaining the focus does not bring the acquisition back; the explicit Acquire is needed before
  // parameters can be sent.
  ASSERT_EQ(d->Acquire(), DI_OK);
  EXPECT_EQ(e->SetParameters(&desc.effect, DIEP_DIRECTION), DI_OK);
  DIEFFECT back{};
  back.dwSize = sizeof(back);
  LONG dirs[2] = {};
  DWORD axes[2] = {};
  // On input cAxes is the room in both arrays, and GetParameters needs it set before it fills
  // them.
  back.cAxes = 2;
  back.rglDirection = dirs;
  back.rgdwAxes = axes;
  ASSERT_EQ(e->GetParameters(&back, DIEP_DIRECTION | DIEP_AXES), DI_OK);
  EXPECT_EQ(dirs[0], 18000);
  EXPECT_EQ(axes[1], DWORD(DIJOFS_Y));
  EXPECT_TRUE(back.dwFlags & DIEFF_POLAR);
  // With room for one axis of two, the call fails and writes the needed count into cAxes, so the
  // caller can enlarge its arrays and ask again.
  back.cAxes = 1;
  EXPECT_EQ(e->GetParameters(&back, DIEP_AXES), DIERR_MOREDATA);
  EXPECT_EQ(back.cAxes, 2u);
  e->Release();
}

TEST_F(DiEffectTest, ParametersTranslateIntoSdlUnits)
{
  ASSERT_EQ(d->Acquire(), DI_OK);
  // The fields are magnitude, offset, phase and period. The period of 250000 microseconds becomes
  // 250 ms, just as the duration of 1500000 becomes 1500 ms.
  DIPERIODIC wave{10000, -2000, 9000, 250000};
  EffectDesc periodic(wave);
  periodic.effect.dwDuration = 1500000;
  periodic.effect.dwGain = 5000;
  // The attack starts at level 10000 and lasts 200000 microseconds; the fade ends at 0 after
  // 300000. They arrive as 200 and 300 ms.
  DIENVELOPE envelope{sizeof(DIENVELOPE), 10000, 200000, 0, 300000};
  periodic.effect.lpEnvelope = &envelope;
  IDirectInputEffect *saw = create(GUID_SawtoothDown, &periodic.effect);
  EXPECT_EQ(saw->Download(), DI_NOEFFECT);  // created on an acquired device: downloaded already
  SDL_HapticPeriodic p = calls_of(id, DiFakeHapticCall::Create).back().params.periodic;
  EXPECT_EQ(p.type, SDL_HAPTIC_SAWTOOTHDOWN);
  EXPECT_EQ(p.length, 1500u);
  // Gain is folded into the level: 10000 at gain 5000 is 5000, and half of 32767 is 16383.5,
  // rounded to 16384.
  EXPECT_EQ(p.magnitude, 16384);  // full magnitude at half gain
  // The gain scales the offset too: -2000 becomes -1000, and a tenth of 32767 is 3276.7, rounded
  // to -3277. The phase stays in hundredths of a degree.
  EXPECT_EQ(p.offset, -3277);
  EXPECT_EQ(p.phase, 9000);
  EXPECT_EQ(p.period, 250);
  EXPECT_EQ(p.attack_length, 200);
  EXPECT_EQ(p.fade_length, 300);

  // The order is offset, positive and negative coefficient, positive and negative saturation, dead
  // band. The first entry is for X and the second for Y.
  DICONDITION spring[2] = {{1000, 10000, -10000, 10000, 5000, 500}, {0, 2000, 2000, 0, 0, 0}};
  EffectDesc condition(spring);
  // Cartesian directions are vector components, so 1 and 0 point along X; read as polar, the 1
  // would be a hundredth of a degree.
  condition.effect.dwFlags = DIEFF_OBJECTOFFSETS | DIEFF_CARTESIAN;
  condition.directions[0] = 1;
  IDirectInputEffect *s = create(GUID_Spring, &condition.effect);
  EXPECT_EQ(s->Download(), DI_NOEFFECT);  // created on an acquired device: downloaded already
  SDL_HapticCondition c = calls_of(id, DiFakeHapticCall::Create).back().params.condition;
  EXPECT_EQ(c.type, SDL_HAPTIC_SPRING);
  // Coefficients and the centre are signed and scale to 32767, while saturations and the dead band
  // are unsigned and scale to 65535. Thus saturation 5000 gives 32767.5, rounded to 32768. The
  // centre, 1000 on the first scale, and the dead band, 500 on the second, both end at 3277.
  EXPECT_EQ(c.right_coeff[0], 32767);
  EXPECT_EQ(c.left_coeff[0], -32767);
  EXPECT_EQ(c.right_sat[0], 65535);
  EXPECT_EQ(c.left_sat[0], 32768);
  EXPECT_EQ(c.deadband[0], 3277);
  EXPECT_EQ(c.center[0], 3277);
  // The second axis reads its own entry: 2000 of 10000 times 32767 is 6553.4, rounded to 6553.
  EXPECT_EQ(c.right_coeff[1], 6553);

  DIRAMPFORCE ramp{-10000, 10000};
  EffectDesc rampDesc(ramp);
  IDirectInputEffect *r = create(GUID_RampForce, &rampDesc.effect);
  EXPECT_EQ(r->Download(), DI_NOEFFECT);  // created on an acquired device: downloaded already
  SDL_HapticRamp rp = calls_of(id, DiFakeHapticCall::Create).back().params.ramp;
  EXPECT_EQ(rp.start, -32767);
  EXPECT_EQ(rp.end, 32767);
  saw->Release();
  s->Release();
  r->Release();
}

TEST_F(DiEffectTest, KindsSdlLacksAreApproximated)
{
  DiFakeJoystick pad;
  pad.name = "Rumble Pad";
  // This pad only has its two rumble motors, with no waveforms, directions or conditions.
  pad.hapticKinds = SDL_HAPTIC_LEFTRIGHT;
  int padId = dinput8_fake_add_joystick(pad);
  IDirectInputDevice8A *rumble = joystick_device("Rumble Pad");
  ASSERT_EQ(rumble->Acquire(), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);

  DIPERIODIC wave{8000, 0, 0, 100000};
  EffectDesc desc(wave);
  IDirectInputEffect *square = create(GUID_Square, &desc.effect);
  EXPECT_EQ(square->Download(), DI_NOEFFECT);  // created on an acquired device: downloaded already
  // The wheel can play a sine, the nearest it has to a square wave, so that is chosen ahead of
  // anything cruder.
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Create).back().params.type, SDL_HAPTIC_SINE);

  IDirectInputEffect *shaken = nullptr;
  ASSERT_EQ(rumble->CreateEffect(GUID_Square, &desc.effect, &shaken, nullptr), DI_OK);
  SDL_HapticLeftRight lr = calls_of(padId, DiFakeHapticCall::Create).back().params.leftright;
  EXPECT_EQ(lr.type, SDL_HAPTIC_LEFTRIGHT);
  // Rumble strength is unsigned: 8000 of 10000 times 65535 is exactly 52428.
  EXPECT_EQ(lr.large_magnitude, 52428);
  IDirectInputEffect *none = nullptr;
  DICONDITION spring{};
  EffectDesc springDesc(spring);
  // A spring pushes back according to position, which a rumble motor cannot imitate. The effect is
  // refused and the pointer stays null.
  EXPECT_EQ(rumble->CreateEffect(GUID_Spring, &springDesc.effect, &none, nullptr), DIERR_UNSUPPORTED);
  EXPECT_EQ(none, nullptr);
  square->Release();
  shaken->Release();
}

TEST_F(DiEffectTest, BadDescriptionsCreateNoEffect)
{
  DICONSTANTFORCE force{1000};
  EffectDesc desc(force);
  // The wheel has only X and Y, so an effect aimed at Z names an axis without an actuator.
  DWORD notAnActuator[1] = {DIJOFS_Z};
  desc.effect.rgdwAxes = notAnActuator;
  desc.effect.cAxes = 1;
  EXPECT_EQ(create(GUID_ConstantForce, &desc.effect, DIERR_INVALIDPARAM), nullptr);

  EffectDesc noCoordinates(force);
  // Neither polar nor cartesian is set, so the direction values have no meaning and the
  // description is refused.
  noCoordinates.effect.dwFlags = DIEFF_OBJECTOFFSETS;
  EXPECT_EQ(create(GUID_ConstantForce, &noCoordinates.effect, DIERR_INVALIDPARAM), nullptr);

  EffectDesc wrongBlock(force);
  // The block size must fit the effect's kind: a constant force takes one LONG, whereas DIPERIODIC
  // has four fields.
  wrongBlock.effect.cbTypeSpecificParams = sizeof(DIPERIODIC);
  EXPECT_EQ(create(GUID_ConstantForce, &wrongBlock.effect, DIERR_INVALIDPARAM), nullptr);
  EXPECT_EQ(create(GUID_CustomForce, nullptr, DIERR_DEVICENOTREG), nullptr);

  DiFakeJoystick plain;
  plain.name = "No Motor";
  dinput8_fake_add_joystick(plain);
  IDirectInputDevice8A *still = joystick_device("No Motor");
  IDirectInputEffect *e = nullptr;
  // The lack of a motor is reported first, although the device is not acquired and no parameters
  // are given.
  EXPECT_EQ(still->CreateEffect(GUID_ConstantForce, nullptr, &e, nullptr), DIERR_UNSUPPORTED);
  EXPECT_EQ(still->SendForceFeedbackCommand(DISFFC_STOPALL), DIERR_UNSUPPORTED);

  // Created without parameters: complete only once the parameters come.
  e = create(GUID_ConstantForce, nullptr);
  ASSERT_EQ(d->Acquire(), DI_OK);
  // Being acquired is not enough: an effect needs axes, a direction and its type-specific block
  // before it can be downloaded.
  EXPECT_EQ(e->Download(), DIERR_INCOMPLETEEFFECT);
  // The flags choose which fields are read, so the bad axis list still in desc is ignored. The
  // magnitude is stored, but axes and direction are missing, so the download is skipped and no
  // error is given.
  EXPECT_EQ(e->SetParameters(&desc.effect, DIEP_TYPESPECIFICPARAMS), DI_DOWNLOADSKIPPED);
  EffectDesc good(force);
  // Axes and direction complete the set, and the same call downloads the effect.
  EXPECT_EQ(e->SetParameters(&good.effect, DIEP_AXES | DIEP_DIRECTION), DI_OK);
  EXPECT_EQ(e->Start(0, 0), DIERR_INVALIDPARAM);
  e->Release();
}

TEST_F(DiEffectTest, SoloStartStopsTheOthers)
{
  ASSERT_EQ(d->Acquire(), DI_OK);
  DICONSTANTFORCE force{3000};
  EffectDesc desc(force);
  IDirectInputEffect *a = create(GUID_ConstantForce, &desc.effect);
  IDirectInputEffect *b = create(GUID_ConstantForce, &desc.effect);
  ASSERT_EQ(a->Start(1, 0), DI_OK);
  // DIES_SOLO stops what else is playing on the device before this effect starts, so a's status
  // drops to 0.
  ASSERT_EQ(b->Start(3, DIES_SOLO), DI_OK);
  DWORD status = 0;
  a->GetEffectStatus(&status);
  EXPECT_EQ(status, 0u);
  b->GetEffectStatus(&status);
  EXPECT_EQ(status, DIEGES_PLAYING);
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Run).back().value, 3u);
  // The effects end on the motor's side, without a Stop call, and the status has to notice that.
  dinput8_fake_finish_effects(id);
  b->GetEffectStatus(&status);
  EXPECT_EQ(status, 0u);

  // Parameters kept without download, or downloaded and started in one call.
  DICONSTANTFORCE stronger{6000};
  desc.effect.lpvTypeSpecificParams = &stronger;
  EXPECT_EQ(a->SetParameters(&desc.effect, DIEP_TYPESPECIFICPARAMS | DIEP_NODOWNLOAD), DI_DOWNLOADSKIPPED);
  // Counted before the next call, so that the comparison shows exactly one update however many
  // came earlier.
  size_t updates = calls_of(id, DiFakeHapticCall::Update).size();
  ASSERT_EQ(a->SetParameters(&desc.effect, DIEP_TYPESPECIFICPARAMS | DIEP_START), DI_OK);
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Update).size(), updates + 1);
  // The effect is already on the motor, so it is updated in place: 6000 of 10000 times 32767 is
  // 19660.2, rounded to 19660.
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Update).back().params.constant.level, 19660);
  a->GetEffectStatus(&status);
  EXPECT_EQ(status, DIEGES_PLAYING);
  DICONSTANTFORCE back{};
  DIEFFECT read{};
  read.dwSize = sizeof(read);
  // The caller states the size of its block, and the stored parameters are copied into the block
  // it points at.
  read.cbTypeSpecificParams = sizeof(back);
  read.lpvTypeSpecificParams = &back;
  ASSERT_EQ(a->GetParameters(&read, DIEP_TYPESPECIFICPARAMS | DIEP_GAIN | DIEP_DURATION), DI_OK);
  EXPECT_EQ(back.lMagnitude, 6000);
  EXPECT_EQ(read.dwGain, 10000u);
  EXPECT_EQ(read.dwDuration, INFINITE);

  struct Count
  {
    int n = 0;
  } count;
  d->EnumCreatedEffectObjects(
    [](IDirectInputEffect *, LPVOID ref) -> BOOL {
      static_cast<Count *>(ref)->n++;
      return DIENUM_CONTINUE;
    },
    &count, 0);
  // Both effects count although b has finished: the enumeration lists effects that exist, not
  // those that play.
  EXPECT_EQ(count.n, 2);
  a->Release();
  b->Release();
}

TEST_F(DiEffectTest, DeviceCommandsAndGain)
{
  // Commands act on the whole motor, so even stopping everything needs the exclusive acquisition.
  EXPECT_EQ(d->SendForceFeedbackCommand(DISFFC_STOPALL), DIERR_NOTEXCLUSIVEACQUIRED);
  ASSERT_EQ(d->Acquire(), DI_OK);
  // A call carries one command; two flags combined are refused and neither is carried out.
  EXPECT_EQ(d->SendForceFeedbackCommand(DISFFC_STOPALL | DISFFC_PAUSE), DIERR_INVALIDPARAM);
  DICONSTANTFORCE force{3000};
  EffectDesc desc(force);
  IDirectInputEffect *e = create(GUID_ConstantForce, &desc.effect);
  ASSERT_EQ(e->Start(1, 0), DI_OK);
  DWORD state = 0;
  ASSERT_EQ(d->GetForceFeedbackState(&state), DI_OK);
  EXPECT_FALSE(state & DIGFFS_STOPPED);
  EXPECT_TRUE(state & DIGFFS_ACTUATORSON);
  ASSERT_EQ(d->SendForceFeedbackCommand(DISFFC_PAUSE), DI_OK);
  ASSERT_EQ(d->GetForceFeedbackState(&state), DI_OK);
  EXPECT_TRUE(state & DIGFFS_PAUSED);
  ASSERT_EQ(d->SendForceFeedbackCommand(DISFFC_STOPALL), DI_OK);
  ASSERT_EQ(d->GetForceFeedbackState(&state), DI_OK);
  EXPECT_TRUE(state & DIGFFS_STOPPED);
  // STOPALL only stopped the effect and left it downloaded. RESET also unloads it, which is the
  // one Destroy in the log.
  ASSERT_EQ(d->SendForceFeedbackCommand(DISFFC_RESET), DI_OK);
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Destroy).size(), 1u);

  ASSERT_EQ(set_dword(d, DIPROP_FFGAIN, DIPH_DEVICE, 0, 7500), DI_OK);
  // The property runs from 0 to 10000 and SDL's gain from 0 to 100, so 7500 becomes 75. 10000 is
  // the largest value taken, and 10001 is refused.
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Gain).back().value, 75u);
  EXPECT_EQ(set_dword(d, DIPROP_FFGAIN, DIPH_DEVICE, 0, 10001), DIERR_INVALIDPARAM);
  ASSERT_EQ(set_dword(d, DIPROP_AUTOCENTER, DIPH_DEVICE, 0, DIPROPAUTOCENTER_OFF), DI_OK);
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Autocenter).back().value, 0u);
  ASSERT_EQ(d->SendForceFeedbackCommand(DISFFC_SETACTUATORSOFF), DI_OK);
  // Switching the actuators off reaches the motor as a gain of 0, which silences effects without
  // unloading them.
  EXPECT_EQ(calls_of(id, DiFakeHapticCall::Gain).back().value, 0u);
  e->Release();
}
