// The user input buffer: the 64 KB ring of input messages that the device threads write and the
// main thread reads once per drawn frame, turning each into a heap event with snapshots of the
// device states at the moment of the input. Also the input state sources (one per device type),
// the query whether a button is held, and button decoding and names for the hotkeys.
#pragma once
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_inputEvents.h>
#include <stdint.h>
#include <string.h>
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

// The ring. A writer builds its message in its thread's draft and places it whole at its end:
// the message's room and number are claimed with one atomic step (none, and it is dropped, when it
// does not fit whole, after giving the reader a moment and a turn to free room), the bytes copied in
// and the message's end marked under its number. Writers never wait for one another, the reader (the
// main thread) only briefly for one placing the next message; it takes the ready messages in the
// order of their numbers and frees their bytes once copied out, a batch at a time (a writer finding
// too little room sees each read). A message that wrote more than fits is rolled back; the earlier
// ones stay.
class UserInputBuffer
{
public:
  static constexpr int CAPACITY = 0x10000;
  UserInputBuffer() = default;
  UserInputBuffer(const UserInputBuffer &) = delete;
  UserInputBuffer &operator=(const UserInputBuffer &) = delete;

  void beginMessage(int kind);
  // n below 1 writes nothing; a write past the capacity marks the message for rollback.
  void write(const void *data, int n);
  void writeInt(int32_t v) { write(&v, 4); }
  void endMessage();

  // Reader side: false (and nothing copied or skipped) when fewer bytes are readable.
  bool read(void *dst, int n)
  {
    // Most reads lie within the messages found before and do not wrap.
    const uint32_t at = readAt & MASK;
    if (n > 0 && uint32_t(n) <= readySeen - readAt && uint32_t(n) <= CAPACITY - at)
    {
      memcpy(dst, data + at, size_t(n));
      advance(uint32_t(n));
      return true;
    }
    return readSlow(dst, n);
  }
  bool readInt(int32_t &v) { return read(&v, 4); }
  bool skip(int n);
  // At most n bytes; answers how many were read.
  int readUpTo(void *data, int n);

  // Bytes of the ready messages not yet read.
  int readableBytes()
  {
    findReady();
    return int(readySeen - readAt);
  }
  // The reader's poll; what it sees is kept for the reads that follow.
  bool empty() { return readAt == readySeen && !available(1); }
  bool underflowed() const { return underflow; }

private:
  static constexpr uint32_t MASK = CAPACITY - 1;
  static constexpr uint32_t GIVE_BACK_BATCH = CAPACITY / 16;
  static constexpr uint32_t HEAD = 8; // kind and length: the least a message takes
  static constexpr uint32_t SLOTS = CAPACITY / HEAD; // the most messages the ring holds
  static constexpr uint64_t ONE_MESSAGE = uint64_t(1) << 32;
  // A thread builds one message at a time, so a draft of its own needs no claim: an atomic swap
  // per message was a fence that waited for the last message's bytes to reach the reader's lines.
  struct alignas(64) Draft
  {
    bool overflow = false;
    uint32_t size = 0;
    uint8_t bytes[CAPACITY];
  };
  static Draft &threadDraft();
  // Where a message number's mark goes: the marks of neighbouring numbers share a line, so a reader
  // behind the writers finds many messages per line it fetches (the writers placing at once share
  // it, as they share the lines of neighbouring messages anyway).
  static uint32_t slot(uint32_t number) { return number % SLOTS; }
  bool claim(uint32_t size, uint32_t &at, uint32_t &number);
  void waitForReader();
  void place(const uint8_t *bytes, uint32_t size, uint32_t at, uint32_t number);
  void findReady();
  bool available(int n);
  bool readSlow(void *dst, int n);
  void take(void *dst, int n);
  // Space goes back a batch at a time while more is read, so the writers' line moves less often; a
  // writer that finds too little room by it looks at what was read, on the reader's own line.
  void advance(uint32_t n)
  {
    readAt += n;
    readDone.store(readAt, std::memory_order_release);
    if (readAt - givenBack >= GIVE_BACK_BATCH)
      giveBack();
  }
  void giveBack();

  // Byte counts run from the start, wrapping at 2^32; masked, a count is its position in data.
  uint8_t data[CAPACITY];
  // The end of each placed message, at slot(its number); a number comes round every SLOTS messages.
  std::atomic<uint32_t> placedEnd[SLOTS] = {};
  // The writers' end of claimed room in the low half, the messages claimed in the high half.
  alignas(64) std::atomic<uint64_t> claimed{0};
  // What the reader has given back.
  alignas(64) std::atomic<uint32_t> freed{0};
  // Writers asleep on freed, woken by the reader when it gives space back.
  std::atomic<uint32_t> sleepers{0};
  // The reader's own.
  alignas(64) uint32_t readAt = 0;
  std::atomic<uint32_t> readDone{0}; // readAt, for writers finding too little room
  uint32_t readySeen = 0;  // the end of the ready messages found
  uint32_t readyCount = 0; // the messages found
  uint32_t givenBack = 0;
  bool underflow = false;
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
// Device thread: starts a message ("msgBuffer is not initialized yet!" without the buffer); the
// payload goes through the returned buffer; the end places it.
UserInputBuffer &begin_user_input_message(int kind);
void end_user_input_message();
// Main thread: the next message as a new event (the caller deletes it), or null.
Event *read_user_input_event();
// Main thread: the key and mouse button messages read so far (movements not counted), so that a
// writer of input knows when all of it has been taken.
int user_input_buttons_read();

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
