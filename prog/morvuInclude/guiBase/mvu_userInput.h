// The user input buffer: the 64 KB ring of input messages that the device threads write and the
// main thread reads once per drawn frame, turning each into a heap event with snapshots of the
// device states at the moment of the input. Also the input state sources (one per device type),
// the query whether a button is held, and button decoding and names for the hotkeys.
#pragma once
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_inputEvents.h>
#include <osApiWrappers/mvu_critSec.h>
#include <stdint.h>
#include <atomic>

typedef struct HWND__ *HWND;

// Device types of messages, sources and hotkeys: 1 mouse, 2 keyboard, 3 + n joystick n (n < 33).
enum
{
  INPUT_DEVICE_MOUSE = 1,
  INPUT_DEVICE_KEYBOARD = 2,
  INPUT_DEVICE_JOYSTICK = 3,
  INPUT_DEVICE_LAST_JOYSTICK = 35,
};

// The ring. Writers hold the section from beginMessage to endMessage; a message that does not fit
// whole is rolled back and the earlier ones stay. The one reader (the main thread) takes no section:
// it sees only whole committed messages and frees their bytes once copied out, so device threads
// never wait for it, nor it for them.
class UserInputBuffer
{
public:
  static constexpr int CAPACITY = 0x10000;
  UserInputBuffer();
  UserInputBuffer(const UserInputBuffer &) = delete;
  UserInputBuffer &operator=(const UserInputBuffer &) = delete;

  void beginMessage(int kind);
  // n below 1 writes nothing; a write past the free space marks the message for rollback.
  void write(const void *data, int n);
  void writeInt(int32_t v) { write(&v, 4); }
  void endMessage();

  // Reader side: false (and nothing copied or skipped) when fewer bytes are readable.
  bool read(void *data, int n);
  bool readInt(int32_t &v) { return read(&v, 4); }
  bool skip(int n);
  // At most n bytes; answers how many were read.
  int readUpTo(void *data, int n);

  int readableBytes() const { return int(committed.load(std::memory_order_acquire) - readAt); }
  // The reader's poll; what it sees is kept for the reads that follow.
  bool empty() { return !available(1); }
  bool underflowed() const { return underflow; }

private:
  static constexpr uint32_t MASK = CAPACITY - 1;
  // Byte counts since the start, wrapping at 2^32; a count masked is its position in data.
  // committed: the writers' last whole message; consumed: what the reader has given back, a whole
  // message at a time. Each side keeps the other's count as last seen and looks again only when
  // that is not enough, so the shared lines move between threads about once per message, not once
  // per field.
  bool available(int n);
  void take(void *data, int n);
  void giveBack() { consumed.store(readAt, std::memory_order_release); }
  uint8_t data[CAPACITY];
  alignas(64) std::atomic<uint32_t> committed{0};
  alignas(64) std::atomic<uint32_t> consumed{0};
  uint32_t readAt = 0;        // the reader's own count
  uint32_t messageEnd = 0;    // of the message being read
  uint32_t committedSeen = 0; // the reader's
  bool underflow = false;
  alignas(64) uint32_t written = 0; // committed plus the open message
  uint32_t consumedSeen = 0;        // the writers'
  int64_t lengthAt = -1;            // the open message's length word, -1 for none
  bool overflow = false;
  CritSecStorage section;
};
static_assert((UserInputBuffer::CAPACITY & (UserInputBuffer::CAPACITY - 1)) == 0, "positions are masked counts");

class InputStateSource;

// A device's state: live (read now) or a snapshot copied into a message.
class InputState : public InputDeviceState
{
public:
  virtual InputStateSource *getSource() = 0;
  virtual bool query() { return false; }
};

class InputStateSource
{
public:
  virtual ~InputStateSource() = default;
  virtual int getDeviceType() = 0;
  virtual int getKind() = 0; // mouse 2, keyboard 1, joystick 3
  virtual bool isKindOf(int kind) = 0;
  virtual InputState &getState() = 0;
  // Device thread, inside a message.
  virtual void writeSnapshot(UserInputBuffer &out) = 0;
  // Main thread, inside the read of a message.
  virtual InputState *readSnapshot(UserInputBuffer &in) = 0;
  virtual const char *getButtonName(int button_id) = 0;
  // The joystick source's.
  virtual void selectIndex(int index) { (void)index; }
  // The mouse source's, forwarded to the pointing device.
  virtual void setPosition(int x, int y) { (void)x, (void)y; }
  virtual void setCapture(HWND window) { (void)window; }
  virtual void releaseCapture() {}
  virtual bool showsPointer() { return false; }
};

// Made once; later calls do nothing.
void create_user_input_buffer();
UserInputBuffer *get_user_input_buffer();
// Device thread: enters the section and starts a message ("msgBuffer is not initialized yet!"
// without the buffer); the payload goes through the returned buffer; the end commits and leaves.
UserInputBuffer &begin_user_input_message(int kind);
void end_user_input_message();
// Main thread: the next message as a new event (the caller deletes it), or null.
Event *read_user_input_event();

// The mouse and keyboard writers' common payload head and snapshots of every installed source.
void write_std_pc_input_message(int input_event_id, int button_id);

// 1 the GUI mouse source, 2 the GUI keyboard source, 3-35 the joystick hook's, else null.
InputStateSource *get_input_state_source(int device_type);
void set_joystick_state_source_hook(InputStateSource *(*hook)(int device_type));
bool is_input_button_down(int device_type, int button_id);
// True for a press; device 0 for events that name no button.
bool decode_input_button(Event &event, int &device_type, int &button_id);
// "?dev" without a source, "?" when the source has no name.
const char *get_input_button_name(int device_type, int button_id);

// The GUI mouse and keyboard sources, installed by their modules.
InputStateSource *get_gui_mouse_state();
void set_gui_mouse_state(InputStateSource *source);
InputStateSource *get_gui_keyboard_state();
void set_gui_keyboard_state(InputStateSource *source);
