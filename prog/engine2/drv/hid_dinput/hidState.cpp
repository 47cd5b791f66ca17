// The process-wide key and mouse state.
#include "hid_local.h"
#include <hid/mvu_hidState.h>
#include <atomic>

namespace
{
std::atomic<int> mouse_buttons{0};
std::atomic<float> mouse_x{0.f}, mouse_y{0.f};
std::atomic<float> sum_dx{0.f}, sum_dy{0.f}, sum_wheel{0.f};
std::atomic<uint32_t> key_bits[8];
std::atomic<uint32_t> modifiers{0};

struct ModifierKey
{
  int code;
  uint32_t bit;
};
const ModifierKey modifier_keys[] = {{0x2A, MODIFIER_LSHIFT}, {0x36, MODIFIER_RSHIFT}, {0x1D, MODIFIER_LCTRL},
  {0x9D, MODIFIER_RCTRL}, {0x38, MODIFIER_LALT}, {0xB8, MODIFIER_RALT}};
} // namespace

float mouse_sens_x = 1.f, mouse_sens_y = 1.f, mouse_sens_z = 1.f;

HidMouseMotion take_mouse_motion() { return {sum_dx.exchange(0.f), sum_dy.exchange(0.f), sum_wheel.exchange(0.f)}; }
int global_mouse_buttons() { return mouse_buttons.load(); }
void global_mouse_position(float &x, float &y)
{
  x = mouse_x.load();
  y = mouse_y.load();
}
bool global_key_down(int code) { return code >= 0 && code < 256 && (key_bits[code >> 5].load() >> (code & 31) & 1); }
uint32_t global_key_modifiers() { return modifiers.load(); }

uint32_t key_modifier_bit(int code)
{
  for (const ModifierKey &m : modifier_keys)
    if (m.code == code)
      return m.bit;
  return 0;
}

namespace hid
{
void clear_mouse_state()
{
  mouse_buttons = 0;
  mouse_x = mouse_y = 0.f;
  take_mouse_motion();
}

void clear_keyboard_state()
{
  for (auto &word : key_bits)
    word = 0;
  modifiers = 0;
}

void add_mouse_motion(float dx, float dy)
{
  sum_dx.fetch_add(dx);
  sum_dy.fetch_add(dy);
}
void add_mouse_wheel(float amount) { sum_wheel.fetch_add(amount); }
void set_mouse_position(float x, float y)
{
  mouse_x = x;
  mouse_y = y;
}
void set_mouse_button(int button, bool down)
{
  if (down)
    mouse_buttons.fetch_or(1 << button);
  else
    mouse_buttons.fetch_and(~(1 << button));
}
void set_key(int code, bool down)
{
  uint32_t bit = 1u << (code & 31), modifier = key_modifier_bit(code);
  if (down)
  {
    key_bits[code >> 5].fetch_or(bit);
    modifiers.fetch_or(modifier);
  }
  else
  {
    key_bits[code >> 5].fetch_and(~bit);
    modifiers.fetch_and(~modifier);
  }
}
} // namespace hid
