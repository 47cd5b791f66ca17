// FMOD Ex stand-in: the system, sounds and streams (Ogg Vorbis, WAV), channels and the 3-D listener,
// played through OpenAL Soft. Only what the engine calls is here; the world is left-handed (z forward)
// and turned into OpenAL's right-handed space at this boundary. One System lives at a time.
#pragma once
#include <stddef.h>

typedef int FMOD_BOOL;
typedef unsigned int FMOD_MODE;
typedef unsigned int FMOD_INITFLAGS;
typedef unsigned int FMOD_TIMEUNIT;
typedef int FMOD_CHANNELINDEX;

enum FMOD_RESULT : int
{
  FMOD_OK,
  FMOD_ERR_BADCOMMAND,
  FMOD_ERR_CHANNEL_ALLOC,
  FMOD_ERR_FILE_BAD,
  FMOD_ERR_FILE_NOTFOUND,
  FMOD_ERR_FORMAT,
  FMOD_ERR_INITIALIZED,
  FMOD_ERR_INVALID_HANDLE,
  FMOD_ERR_INVALID_PARAM,
  FMOD_ERR_MEMORY,
  FMOD_ERR_OUTPUT_INIT,
  FMOD_ERR_CHANNEL_STOLEN, // 11: the channel was reused by another sound
  FMOD_ERR_UNINITIALIZED,
  FMOD_ERR_EVENT_FAILED,
  FMOD_ERR_EVENT_INFOONLY,
  FMOD_ERR_EVENT_NOTFOUND,
  FMOD_ERR_TAGNOTFOUND,
  FMOD_ERR_UNSUPPORTED,
  FMOD_RESULT_COUNT
};

// Mode bits (the published values).
enum : FMOD_MODE
{
  FMOD_DEFAULT = 0x0,
  FMOD_LOOP_OFF = 0x1,
  FMOD_LOOP_NORMAL = 0x2,
  FMOD_2D = 0x8,
  FMOD_3D = 0x10,
  FMOD_HARDWARE = 0x20,
  FMOD_SOFTWARE = 0x40,
  FMOD_CREATESTREAM = 0x80,
  FMOD_CREATESAMPLE = 0x100,
  FMOD_OPENONLY = 0x2000,
};

enum : FMOD_TIMEUNIT
{
  FMOD_TIMEUNIT_MS = 0x1,
  FMOD_TIMEUNIT_PCM = 0x2,
  FMOD_TIMEUNIT_PCMBYTES = 0x4,
};

enum : FMOD_CHANNELINDEX
{
  FMOD_CHANNEL_FREE = -1,
  FMOD_CHANNEL_REUSE = -2,
};

#define FMOD_INIT_NORMAL 0x0
// The version this stand-in reports: 4.06.13.
#define FMOD_VERSION 0x00040613

struct FMOD_VECTOR
{
  float x, y, z;
};

enum FMOD_TAGTYPE
{
  FMOD_TAGTYPE_UNKNOWN,
  FMOD_TAGTYPE_VORBISCOMMENT = 4,
};
enum FMOD_TAGDATATYPE
{
  FMOD_TAGDATATYPE_BINARY,
  FMOD_TAGDATATYPE_STRING_UTF8 = 7,
};

struct FMOD_TAG
{
  FMOD_TAGTYPE type;
  FMOD_TAGDATATYPE datatype;
  char *name;
  void *data;
  unsigned int datalen;
  FMOD_BOOL updated; // changed since getTag last returned it
};

// The reverb properties of the published layout, 124 bytes.
struct FMOD_REVERB_PROPERTIES
{
  int Instance;
  int Environment;
  float EnvSize;
  float EnvDiffusion;
  int Room;
  int RoomHF;
  int RoomLF;
  float DecayTime;
  float DecayHFRatio;
  float DecayLFRatio;
  int Reflections;
  float ReflectionsDelay;
  float ReflectionsPan[3];
  int Reverb;
  float ReverbDelay;
  float ReverbPan[3];
  float EchoTime;
  float EchoDepth;
  float ModulationTime;
  float ModulationDepth;
  float AirAbsorptionHF;
  float HFReference;
  float LFReference;
  float RoomRolloffFactor;
  float Diffusion;
  float Density;
  unsigned int Flags;
};
static_assert(sizeof(FMOD_REVERB_PROPERTIES) == 124 && offsetof(FMOD_REVERB_PROPERTIES, Density) == 116);

typedef void *(*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, unsigned int type);
typedef void *(*FMOD_MEMORY_REALLOCCALLBACK)(void *ptr, unsigned int size, unsigned int type);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void *ptr, unsigned int type);

struct FMOD_CREATESOUNDEXINFO;

namespace FMOD
{
class Sound;
class Channel;

// Routes the layer's sample memory through the callbacks (a pool is not supported: pool length 0).
FMOD_RESULT Memory_Initialize(void *pool, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
  FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree);

class System
{
public:
  FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void *extradriverdata);
  FMOD_RESULT close();
  FMOD_RESULT release();
  // Finishes channels whose sounds ran out and announces stream tags that changed.
  FMOD_RESULT update();
  FMOD_RESULT getVersion(unsigned int *version);
  FMOD_RESULT createSound(const char *name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO *exinfo, Sound **sound);
  FMOD_RESULT createStream(const char *name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO *exinfo, Sound **sound);
  FMOD_RESULT playSound(FMOD_CHANNELINDEX channelid, Sound *sound, bool paused, Channel **channel);
  FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR *pos, const FMOD_VECTOR *vel,
    const FMOD_VECTOR *forward, const FMOD_VECTOR *up);
  FMOD_RESULT getChannelsPlaying(int *channels);

protected:
  System() = default;
};

FMOD_RESULT System_Create(System **system);

class Sound
{
public:
  FMOD_RESULT release();
  FMOD_RESULT getName(char *name, int namelen);
  FMOD_RESULT getLength(unsigned int *length, FMOD_TIMEUNIT lengthtype);
  FMOD_RESULT getMode(FMOD_MODE *mode);
  FMOD_RESULT getNumTags(int *numtags, int *numtagsupdated);
  // By name (null: any) and index among the matches.
  FMOD_RESULT getTag(const char *name, int index, FMOD_TAG *tag);

protected:
  Sound() = default;
};

// A handle: once its voice is reused or finished, calls answer FMOD_ERR_INVALID_HANDLE or
// FMOD_ERR_CHANNEL_STOLEN; isPlaying then reports false.
class Channel
{
public:
  FMOD_RESULT stop();
  FMOD_RESULT isPlaying(bool *isplaying);
  FMOD_RESULT setPaused(bool paused);
  FMOD_RESULT getPaused(bool *paused);
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getVolume(float *volume);
  FMOD_RESULT setPriority(int priority);
  // -1 loops for ever, n plays n + 1 times; honoured for sounds made with FMOD_LOOP_NORMAL only.
  FMOD_RESULT setLoopCount(int loopcount);
  FMOD_RESULT getLoopCount(int *loopcount);
  FMOD_RESULT set3DAttributes(const FMOD_VECTOR *pos, const FMOD_VECTOR *vel);
  FMOD_RESULT getPosition(unsigned int *position, FMOD_TIMEUNIT postype);

private:
  Channel() = delete;
};
} // namespace FMOD
