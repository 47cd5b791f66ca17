// Input driver and device interfaces: drivers own devices and poll them on threads of their own;
// devices tell their clients of changes on that thread. The clients hand work to the main thread
// themselves. The process-wide key and mouse state is kept in atomics (mvu_hidState.h).
#pragma once
#include <stdint.h>

// Pure interfaces and plain state records through which the program reaches mice, keyboards and
// joysticks. A driver hands out its devices as bare IHidDevice pointers and takes a default client
// as a bare IHidClient pointer; each device kind then works with its own client kind, which gets
// the change calls, while the raw state records can be read at other times. Joystick devices also
// create force-feedback effects, described by a JoyFfDescription and driven through the effect
// interfaces.
typedef struct HWND__ *HWND;

class IHidDevice;
class IHidClient;

class IHidDriver
{
public:
  virtual void enable(bool on) = 0;
  virtual void acquireDevices() = 0;
  virtual void unacquireDevices() = 0;
  // Stops the thread, lets go of the devices and deletes the driver.
  virtual void destroy() = 0;
  virtual void refreshDeviceList() = 0;
  virtual int getDeviceCount() = 0;
  virtual void updateDevices() = 0;
  virtual IHidDevice *getDevice(int index) = 0;
  virtual void setDefaultClient(IHidClient *client) = 0;

protected:
  // Protected and non-virtual, so a holder of the interface cannot delete it; destroy() is the way
  // to end a driver.
  ~IHidDriver() = default;
};

// The common base of devices and clients, so a driver holds either kind by one pointer.
class IHidDevice
{
protected:
  // With no virtual function here the type is not polymorphic, so dynamic_cast cannot recover the
  // device kind. The holder must know which kind the driver serves and use static_cast, which also
  // corrects the address if the base lies at an offset in the derived object.
  ~IHidDevice() = default;
};
class IHidClient
{
protected:
  ~IHidClient() = default;
};

class IMouseDevice;
class IKeyboardDevice;
class IJoystickDevice;

class IMouseClient : public IHidClient
{
public:
  virtual void attached(IMouseDevice *device) = 0;
  virtual void detached(IMouseDevice *device) = 0;
  virtual void moved(IMouseDevice *device, float dx, float dy) = 0;
  virtual void buttonDown(IMouseDevice *device, int button) = 0;
  virtual void buttonUp(IMouseDevice *device, int button) = 0;
  virtual void wheel(IMouseDevice *device, int delta) = 0;

protected:
  ~IMouseClient() = default;
};

// A class that implements both this and IMouseClient holds two IHidClient bases, so it must be
// converted to one of the two client types first before it can be passed as an IHidClient pointer.
// The attached and detached overloads do not clash, since their device types differ.
class IKeyboardClient : public IHidClient
{
public:
  virtual void attached(IKeyboardDevice *device) = 0;
  virtual void detached(IKeyboardDevice *device) = 0;
  virtual void keyDown(IKeyboardDevice *device, int code, bool was_down) = 0;
  virtual void keyUp(IKeyboardDevice *device, int code) = 0;

protected:
  ~IKeyboardClient() = default;
};

class IJoystickClient : public IHidClient
{
public:
  virtual void attached(IJoystickDevice *device) = 0;
  virtual void detached(IJoystickDevice *device) = 0;
  virtual void stateChanged(IJoystickDevice *device, int device_index) = 0;

protected:
  ~IJoystickClient() = default;
};

struct MouseRawState
{
  // For example, 5 means that buttons 0 and 2 are held.
  int buttons; // bit i: button i held
  float x, y;
  float lastDx, lastDy;
};

class IMouseDevice : public IHidDevice
{
public:
  virtual const char *getName() = 0;
  virtual const MouseRawState &getRawState() = 0;
  virtual void setClient(IMouseClient *client) = 0;
  virtual IMouseClient *getClient() = 0;
  virtual int getButtonCount() = 0;
  virtual const char *getButtonName(int index) = 0;
  virtual void setFlag(bool on) = 0;
  virtual bool getFlag() = 0;
  virtual void setClipRect(int left, int top, int right, int bottom) = 0;
  virtual void setPosition(int x, int y) = 0;
  virtual void setMouseCapture(HWND window) = 0;
  virtual void releaseMouseCapture() = 0;
  virtual bool isPresent() = 0;

protected:
  ~IMouseDevice() = default;
};

struct KeyboardRawState
{
  // Eight words of 32 bits cover codes 0 to 255; a larger code would index past the array. Code 42
  // is bit 10 of word 1, since 42 / 32 = 1 and 42 & 31 = 10.
  uint32_t keys[8]; // bit (code & 31) of word (code / 32): the key with that scan code held
  uint32_t modifiers;
};
// Each key has a bit of its own, so left and right can be told apart or tested together: mask 3
// finds either shift, 12 either control and 48 either alt.
inline constexpr uint32_t MODIFIER_LSHIFT = 1, MODIFIER_RSHIFT = 2, MODIFIER_LCTRL = 4, MODIFIER_RCTRL = 8,
                          MODIFIER_LALT = 16, MODIFIER_RALT = 32;

class IKeyboardDevice : public IHidDevice
{
public:
  virtual const char *getName() = 0;
  virtual const KeyboardRawState &getRawState() = 0;
  virtual void setClient(IKeyboardClient *client) = 0;
  virtual IKeyboardClient *getClient() = 0;
  virtual int getKeyCount() = 0;
  virtual const char *getKeyName(int code) = 0;
  virtual int getKeyChar(int code, bool printable_only) = 0;

protected:
  ~IKeyboardDevice() = default;
};

struct JoystickRawState
{
  int axes[8]; // X, Y, Z, rotation X, Y, Z, slider 0, slider 1; -32000..32000
  // Comparing the two words gives the changes: with buttons 6 and previousButtons 3, buttons &
  // ~previousButtons is 4 (button 2 went down) and previousButtons & ~buttons is 1 (button 0 went
  // up).
  uint32_t buttons, previousButtons;
  int pov[4], previousPov[4];
};

// Where a force-feedback effect points and for how long.
struct JoyFfDescription
{
  // The system decides how directions is read. In DirectInput polar coordinates are defined for
  // exactly two axes, so 1 goes with an axisCount of 2.
  int coordinates; // 1 polar, 2 spherical, 3 cartesian
  int axisCount;   // 1..3
  int axes[3];     // device axis indices
  float directions[3];
  float duration;  // seconds; 0 or less: endless
};

class IJoyFfEffect
{
public:
  // Public and virtual, unlike the destructors of the drivers, devices and clients, so an effect
  // can be deleted through a pointer to this base.
  virtual ~IJoyFfEffect() = default;
  virtual void download() = 0;
  virtual void start(int iterations, bool solo) = 0;
  virtual bool isPlaying() = 0;
  virtual void stop() = 0;
  virtual void updateParams() = 0;
  virtual void restore() = 0;
  virtual void setDirectionPolar(float angle) = 0;
  virtual void setDirectionSpherical(float a, float b, float c) = 0;
  virtual void setDirectionCartesian(float x, float y, float z) = 0;
};

class IJoyFfCondition : public IJoyFfEffect
{
public:
  // Numbered from 1, so DAMPER is 2 and SPRING is 4; 0 is no kind.
  enum Kind { FRICTION = 1, DAMPER, INERTIA, SPRING };
  virtual int getKind() = 0;
  virtual void setOffset(float value) = 0;
  virtual void setCoefficient(bool negative, float value) = 0;
  // The flag has the opposite sense to the one in setCoefficient: true names the positive side
  // here but the negative side there.
  virtual void setSaturation(bool positive, float value) = 0;
  virtual void setDeadBand(float value) = 0;
};
class IJoyFfConstantForce : public IJoyFfEffect
{
public:
  virtual void setMagnitude(float value) = 0;
};
class IJoyFfPeriodic : public IJoyFfEffect
{
public:
  // These numbers overlap those of IJoyFfCondition: 2 is SINE here and DAMPER there. The create
  // calls take the kind as a plain int, so the compiler does not catch a value from the wrong
  // enum.
  enum Kind { SQUARE = 1, SINE, TRIANGLE, SAWTOOTH_UP, SAWTOOTH_DOWN };
  virtual int getKind() = 0;
  virtual void setMagnitude(float value) = 0;
  virtual void setOffset(float value) = 0;
  virtual void setPeriod(float seconds) = 0;
  virtual void setPhase(float radians) = 0;
};
class IJoyFfRampForce : public IJoyFfEffect
{
public:
  virtual void setStart(float value) = 0;
  virtual void setEnd(float value) = 0;
};

class IJoystickDevice : public IHidDevice
{
public:
  virtual const char *getName() = 0;
  virtual const JoystickRawState &getRawState() = 0;
  virtual void setClient(IJoystickClient *client) = 0;
  virtual IJoystickClient *getClient() = 0;
  virtual int getButtonCount() = 0;
  virtual const char *getButtonName(int index) = 0;
  virtual int getAxisCount() = 0;
  virtual const char *getAxisName(int index) = 0;
  virtual int getPovHatCount() = 0;
  virtual const char *getPovHatName(int index) = 0;
  virtual int getButtonIndex(const char *name) = 0;
  virtual int getAxisIndex(const char *name) = 0;
  virtual int getPovHatIndex(const char *name) = 0;
  virtual void setAxisLimits(int index, float min, float max) = 0;
  virtual bool getButtonState(int index) = 0;
  virtual float getAxisPos(int index) = 0;
  virtual int getAxisPosRaw(int index) = 0;
  virtual int getPovHatAngle(int index) = 0;
  virtual IJoyFfCondition *createConditionEffect(int kind, const JoyFfDescription &desc) = 0;
  virtual IJoyFfConstantForce *createConstantForce(const JoyFfDescription &desc, float magnitude) = 0;
  virtual IJoyFfPeriodic *createPeriodicEffect(int kind, const JoyFfDescription &desc) = 0;
  virtual IJoyFfRampForce *createRampForce(const JoyFfDescription &desc, float start, float end) = 0;

protected:
  ~IJoystickDevice() = default;
};
