/*
 * Controls one sounding voice over its OpenAL source. A channel pointer is a handle rather than an
 * object: the methods pass it to voice_of, which asks the live system for the Voice behind it, and
 * return the reason when there is none. Setters keep the value in the Voice and, where it affects
 * the sound at once, push it to the source or through the system. Most getters answer from that
 * stored copy.
 */
#include "fmod_local.h"

using fmodsi::SystemImpl;
using fmodsi::Voice;

namespace
{
// The voice behind a live handle, or the reason there is none.
Voice *voice_of(const FMOD::Channel *channel, FMOD_RESULT &why)
{
  // Stands when no system is live; otherwise voiceOf receives it to report its own reason. A
  // non-null voice implies that SystemImpl::live is set, which callers rely on.
  why = FMOD_ERR_INVALID_HANDLE;
  SystemImpl *s = SystemImpl::live;
  return s ? s->voiceOf(channel, &why) : nullptr;
}
} // namespace

FMOD_RESULT FMOD::Channel::stop()
{
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  if (!v)
    return why;
  SystemImpl::live->finishVoice(*v);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::isPlaying(bool *isplaying)
{
  if (!isplaying)
    return FMOD_ERR_INVALID_PARAM;
  // A dead handle still gets false written to the output, along with the error code.
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  *isplaying = v && SystemImpl::live->voicePlaying(*v);
  return v ? FMOD_OK : why;
}

FMOD_RESULT FMOD::Channel::setPaused(bool paused)
{
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  if (!v)
    return why;
  // alSourcePlay on a source already playing restarts it from the beginning, so an unchanged state
  // must not reach OpenAL.
  if (paused != v->paused)
  {
    v->paused = paused;
    paused ? alSourcePause(v->source) : alSourcePlay(v->source);
  }
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getPaused(bool *paused)
{
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  if (!v || !paused)
    return v ? FMOD_ERR_INVALID_PARAM : why;
  *paused = v->paused;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setVolume(float volume)
{
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  if (!v)
    return why;
  // NaN fails the first comparison and becomes 0.
  v->volume = volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
  SystemImpl::live->applyGain(*v);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getVolume(float *volume)
{
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  if (!v || !volume)
    return v ? FMOD_ERR_INVALID_PARAM : why;
  *volume = v->volume;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setPriority(int priority)
{
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  if (!v)
    return why;
  if (priority < 0 || priority > 256)
    return FMOD_ERR_INVALID_PARAM;
  v->priority = priority;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setLoopCount(int loopcount)
{
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  if (!v)
    return why;
  if (loopcount < -1)
    return FMOD_ERR_INVALID_PARAM;
  v->loopCount = loopcount;
  if (!(v->mode & FMOD_LOOP_NORMAL) || v->stream)
    return FMOD_OK; // a stream's decoder counts its passes
  alSourcei(v->source, AL_LOOPING, loopcount < 0 ? AL_TRUE : AL_FALSE);
  // Each further pass is the buffer queued once more; passes already queued stay.
  ALint queued = 0;
  alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
  // Endless looping needs one buffer under AL_LOOPING; a finite count needs one buffer more than
  // its repeats. A count of 2 wants 3, so with 1 queued the loop adds 2. Counts from 255 up stop
  // at 256 buffers.
  int want = loopcount < 0 ? 1 : (loopcount < 255 ? loopcount + 1 : 256);
  for (; queued < want; queued++)
    alSourceQueueBuffers(v->source, 1, &v->sound->buffer);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getLoopCount(int *loopcount)
{
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  if (!v || !loopcount)
    return v ? FMOD_ERR_INVALID_PARAM : why;
  *loopcount = v->loopCount;
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DAttributes(const FMOD_VECTOR *pos, const FMOD_VECTOR *vel)
{
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  if (!v)
    return why;
  if (!(v->mode & FMOD_3D))
    return FMOD_ERR_BADCOMMAND;
  if (pos)
    v->pos = *pos;
  if (vel)
    v->vel = *vel;
  SystemImpl::live->applyPosition(*v);
  return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getPosition(unsigned int *position, FMOD_TIMEUNIT postype)
{
  FMOD_RESULT why;
  Voice *v = voice_of(this, why);
  if (!v || !position)
    return v ? FMOD_ERR_INVALID_PARAM : why;
  ALint offset = 0, processed = 0;
  alGetSourcei(v->source, AL_SAMPLE_OFFSET, &offset);
  alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
  const fmodsi::StreamInfo &info = v->sound->info;
  uint64_t frame = v->stream ? v->framesDone + uint64_t(offset) : uint64_t(processed) * info.frames + uint64_t(offset);
  // The product is formed in 64 bits before the division: 66150 frames at 44100 Hz give 1500 ms. A
  // zero rate yields 0 instead of dividing.
  if (postype == FMOD_TIMEUNIT_MS)
    *position = unsigned(info.rate ? frame * 1000 / unsigned(info.rate) : 0);
  else if (postype == FMOD_TIMEUNIT_PCM)
    *position = unsigned(frame);
  else
    return FMOD_ERR_INVALID_PARAM;
  return FMOD_OK;
}
