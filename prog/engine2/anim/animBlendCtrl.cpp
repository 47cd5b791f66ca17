// Blend-node leaves: registration, key ranges and rates, named ranges, the weight they pass to
// the blend and the timer operations of continuous and single leaves.
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animData.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <dataBlock/mvu_dataBlock.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Truncation toward zero; 0 for values no integer holds (a timer grown past all keys, NaN).
int64_t truncate_key(float x) { return std::fabs(x) < 9.0e18f ? int64_t(x) : 0; }

// Counts both end keys; negative for a backward range, -1 for equal keys.
int32_t key_span(int start, int end)
{
  // Keys 10 to 19 give 10, 19 to 10 give -10. The result is never 0, so it can serve as a divisor;
  // the 64-bit difference cannot overflow and is clamped to fit.
  const int64_t d = int64_t(end) - start;
  return int32_t(std::clamp<int64_t>(d >= 1 ? d + 1 : d - 1, INT32_MIN, INT32_MAX));
}

// A NaN passes through unchanged, and truncate_key then turns it into 0.
float clamp_to(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

bool timer_paused(IAnimGraphState &state, int timer) { return state.getParamFlags(timer, ANIM_PARAM_PAUSED) != 0; }
} // namespace

AnimBlendNodeLeaf::AnimBlendNodeLeaf(AnimationGraph &g, AnimData *clip) : anim(clip), graph(&g)
{
  // The index is this leaf's place in the weights array that buildBlendingList adds to.
  leafIndex = g.registerLeaf(this);
}

AnimBlendNodeLeaf::~AnimBlendNodeLeaf()
{
  anim = nullptr;
  if (leafIndex != -1)
    graph->unregisterLeaf(leafIndex, this);
}

void AnimBlendNodeLeaf::reservedHook() { anim = nullptr; }

void AnimBlendNodeLeaf::setTimeScaleParam(const char *name)
{
  timeScaleParam = name ? graph->addParam(name, ANIM_PARAM_FLOAT) : -1;
}

void AnimBlendNodeLeaf::setNamedRanges(const DataBlock *labels)
{
  namedRanges.clear();
  if (!labels)
    return;
  for (int i = 0; i < labels->blockCount(); i++)
  {
    const DataBlock *b = labels->getBlock(i);
    const char *name = b->getBlockName();
    if (!name || !*name)
      continue;
    // The name gets its id before the labels are checked, so it is known to the graph even if this
    // leaf ends up with no range for it.
    const int id = graph->rangeNames.addNameId(name);
    const char *startLabel = b->getStr("start", nullptr), *endLabel = b->getStr("end", nullptr);
    if (!startLabel || !endLabel || !anim)
      continue;
    // Both labels are looked up as required, so a name missing from the clip is a fatal error, not
    // a skipped range.
    const float s = float(anim->getLabel(startLabel, true)), e = float(anim->getLabel(endLabel, true));
    const float rs = b->getReal("relative_start", 0.0f), re = b->getReal("relative_end", 1.0f);
    // The relative values cut a part out of the labelled range: labels at 10 and 30 with
    // relative_start 0.25 and relative_end 0.5 give keys 15 to 20.
    namedRanges.append({int32_t(truncate_key(e * rs + s * (1 - rs))), int32_t(truncate_key(e * re + s * (1 - re))), id});
  }
  std::stable_sort(namedRanges.begin(), namedRanges.end(), [](const AnimNamedRange &a, const AnimNamedRange &b) { return a.nameId < b.nameId; });
}

bool AnimBlendNodeLeaf::inNamedRange(int id, int key) const
{
  // Both end keys belong to a range. One id may have several ranges, and a hit in one of them is
  // enough.
  for (const AnimNamedRange &r : namedRanges)
    if (r.nameId == id && r.startKey <= key && key <= r.endKey)
      return true;
  return false;
}

// Continuous leaves.

AnimBlendNodeContinuousLeaf::AnimBlendNodeContinuousLeaf(AnimationGraph &g, AnimData *clip, const char *timer_param)
  : AnimBlendNodeLeaf(g, clip)
{
  timerParam = g.addParam(timer_param, ANIM_PARAM_TIMER);
}

void AnimBlendNodeContinuousLeaf::setRange(int start_key, int end_key, float seconds)
{
  if (seconds < 0.0001f)
  {
    set_fatal_location("anim/animBlendCtrl", 118);
    fatal_error("incorrect anim time=%.5f", seconds);
  }
  duration = seconds;
  startKey = start_key;
  keySpan = key_span(start_key, end_key);
  // Keys per second, negative for a backward range: keys 0 to 29 over 1 s give a span of 30 and a
  // rate of 30.
  rate = float(keySpan) / duration;
  currentKey = start_key;
}

void AnimBlendNodeContinuousLeaf::setRangeByLabels(const char *start_label, const char *end_label, float seconds)
{
  if (!anim)
    return;
  const int s = anim->getLabel(start_label, true);
  setRange(s, anim->getLabel(end_label, true), seconds);
}

void AnimBlendNodeContinuousLeaf::setSyncOffsetByLabel(const char *label)
{
  if (!anim)
    return;
  const int k = anim->getLabel(label, true);
  // Seconds from the start of the range to the label; with a rate of 30, a label 15 keys in gives
  // 0.5. It uses startKey and rate, so set the range first, and set the offset again whenever the
  // range changes.
  syncOffset = std::fabs(rate) >= 0.00001f ? float(k - startKey) / rate : 0.0f;
}

// Wraps past the end: with start 100, span 30 and rate 30, a time of 1.5 is 45 keys, remainder 15,
// so key 115. For a backward range rate and span are both negative and the key counts down from
// the start. keySpan must not be 0.
int AnimBlendNodeContinuousLeaf::keyAt(float t) const { return int(truncate_key(t * rate) % keySpan) + startKey; }

void AnimBlendNodeContinuousLeaf::blendAtTimer(IAnimGraphState &state, float weight, float *weights)
{
  float t = state.getParamFloat(timerParam);
  // The wrap comes one and a half keys before the end, at 0.95 for a duration of 1 and a rate of
  // 30. The timer is then written from the t read above, so a value the handler gives it is
  // overwritten.
  if (eoaIrq && !timer_paused(state, timerParam) && t > duration - 1.5f / std::fabs(rate))
  {
    state.sendIrq(ANIM_IRQ_WRAP, this, 0, 0);
    t -= duration;
    state.setParamFloat(timerParam, t);
  }
  currentKey = keyAt(t);
  // An additive leaf adds no weight here, but its current key is still updated.
  if (!additive)
    weights[leafIndex] += weight;
}

void AnimBlendNodeContinuousLeaf::buildBlendingList(IAnimGraphState &state, float weight, float *weights)
{
  if (playing())
    blendAtTimer(state, weight, weights);
}

void AnimBlendNodeContinuousLeaf::resetState(IAnimGraphState &state)
{
  // An id of 0 or below counts as no scale parameter; otherwise the scale starts again at 1.
  if (timeScaleParam > 0)
  {
    state.setTimerSpeedParam(timerParam, timeScaleParam);
    state.setParamFloat(timeScaleParam, 1.0f);
  }
  else
    state.setTimerSpeedParam(timerParam, 0);
}

void AnimBlendNodeContinuousLeaf::seekRel(IAnimGraphState &state, float position)
{
  if (playing())
    state.setParamFloat(timerParam, float(keySpan) * position / rate);
}

float AnimBlendNodeContinuousLeaf::tellRel(IAnimGraphState &state)
{
  if (!playing())
    return 0.0f;
  // Works in whole keys and wraps like keyAt, so a timer that has run through several rounds still
  // reports its place within one.
  return float(truncate_key(state.getParamFloat(timerParam) * rate) % keySpan) / float(keySpan);
}

void AnimBlendNodeContinuousLeaf::seekToSync(IAnimGraphState &state, float seconds)
{
  state.setParamFloat(timerParam, syncOffset + seconds);
}

float AnimBlendNodeContinuousLeaf::timeToSync(IAnimGraphState &state, float minimum)
{
  if (std::fabs(rate) < 0x1p-64f)
    return 0.0f;
  // The search starts minimum seconds ahead, and that time is added back to the result. In a
  // forward range of 30 keys at rate 30, a start at key 25 with the sync key at 10 wraps round: 10
  // - 25 + 30 = 15 keys, or 0.5 s.
  const int now = keyAt(state.getParamFloat(timerParam) + minimum);
  const int sync = keyAt(syncOffset);
  const int d = now <= sync ? sync - now : sync - now + keySpan;
  return float(d) / rate + minimum;
}

void AnimBlendNodeContinuousLeaf::onEnter(IAnimGraphState &state, bool restart)
{
  state.setParamFlags(timerParam, 0, ANIM_PARAM_PAUSED);
  // Without rewind the timer carries on from where it stood, even on a restart; with it, play
  // begins at the sync label, not at the range start.
  if (restart && rewind)
    state.setParamFloat(timerParam, syncOffset);
}

bool AnimBlendNodeContinuousLeaf::isInNamedRange(IAnimGraphState &state, int id)
{
  if (!playing() || id < 0)
    return false;
  return inNamedRange(id, keyAt(state.getParamFloat(timerParam)));
}

// Based on the key of the last blend, where tellRel reads the timer; the two can differ between
// blends.
float AnimBlendNodeContinuousLeaf::getCurrentRelPos() { return float(currentKey - startKey) / float(keySpan); }

// Single leaves: stop at the end unless the interrupt's handler says otherwise.

AnimBlendNodeSingleLeaf::AnimBlendNodeSingleLeaf(AnimationGraph &g, AnimData *clip, const char *timer_param)
  : AnimBlendNodeContinuousLeaf(g, clip, timer_param)
{
  // A leaf that has stopped at its end has to go back to the sync offset when it is entered with a
  // restart.
  rewind = true;
}

void AnimBlendNodeSingleLeaf::buildBlendingList(IAnimGraphState &state, float weight, float *weights)
{
  if (!playing())
    return;
  const float t = state.getParamFloat(timerParam);
  const float end = duration - 1.5f / std::fabs(rate);
  if (t > end && !timer_paused(state, timerParam))
  {
    // The leaf is paused and held at the end before the interrupt goes out, so stopping is the
    // default and the handler sees the stopped state.
    state.setParamFlags(timerParam, ANIM_PARAM_PAUSED, ANIM_PARAM_PAUSED);
    state.setParamFloat(timerParam, end);
    // 1 goes round again, keeping the time run past the end; 2 stays stopped at the end, even if
    // the handler moved the timer; 3 puts it at the end but lets it run, so the interrupt comes
    // again once the timer moves on. Other results leave what the handler itself has set.
    switch (state.sendIrq(ANIM_IRQ_END, this, 0, 0))
    {
      case 1:
        state.setParamFloat(timerParam, t - duration);
        state.setParamFlags(timerParam, 0, ANIM_PARAM_PAUSED);
        break;
      case 2: state.setParamFloat(timerParam, end); break;
      case 3:
        state.setParamFloat(timerParam, end);
        state.setParamFlags(timerParam, 0, ANIM_PARAM_PAUSED);
        break;
      default: break;
    }
  }
  // Reads the timer again, so the key follows what the handler's answer made of it.
  blendAtTimer(state, weight, weights);
}

void AnimBlendNodeSingleLeaf::seekToSync(IAnimGraphState &state, float seconds)
{
  AnimBlendNodeContinuousLeaf::seekToSync(state, seconds);
  // A leaf stopped at its end is paused, and without this it would stay frozen at the new
  // position.
  state.setParamFlags(timerParam, 0, ANIM_PARAM_PAUSED);
}

// Still leaves.

AnimBlendNodeStillLeaf::AnimBlendNodeStillLeaf(AnimationGraph &g, AnimData *clip, int key) : AnimBlendNodeLeaf(g, clip)
{
  currentKey = key;
}

void AnimBlendNodeStillLeaf::buildBlendingList(IAnimGraphState &, float weight, float *weights)
{
  if (leafIndex != -1)
    weights[leafIndex] += weight;
}

// Parametric leaves.

AnimBlendNodeParametricLeaf::AnimBlendNodeParametricLeaf(AnimationGraph &g, AnimData *clip, const char *param)
  : AnimBlendNodeLeaf(g, clip)
{
  paramId = g.addParam(param, ANIM_PARAM_FLOAT);
}

void AnimBlendNodeParametricLeaf::setRangeByLabels(const char *start_label, const char *end_label, float p_start, float p_end)
{
  // Without a clip the key range stays as it was, but the parameter range is still taken over.
  if (anim)
  {
    startKey = anim->getLabel(start_label, true);
    keySpan = key_span(startKey, anim->getLabel(end_label, true));
  }
  pStart = p_start;
  pRange = p_end - p_start;
}

void AnimBlendNodeParametricLeaf::buildBlendingList(IAnimGraphState &state, float weight, float *weights)
{
  if (paramId < 0 || leafIndex == -1)
    return;
  const float p = state.getParamFloat(paramId);
  float x = (p * mulK + addK - pStart) / pRange;
  // With pStart 0, pRange 2, mulK 1 and addK 0, a parameter of 3 gives 1.5: looping makes it 0.5,
  // otherwise it is held at 1. floor also brings values below the range back in, so -0.25 becomes
  // 0.75.
  x = looping ? x - std::floor(x) : clamp_to(x, 0.0f, 1.0f);
  currentKey = int32_t(truncate_key(float(startKey) + x * float(keySpan)));
  weights[leafIndex] += weight;
}

bool AnimBlendNodeParametricLeaf::isInNamedRange(IAnimGraphState &state, int id)
{
  if (paramId < 0 || leafIndex == -1 || id < 0)
    return false;
  const float e = clamp_to(state.getParamFloat(paramId) - pStart, 0.0f, pRange);
  return inNamedRange(id, int(truncate_key(float(startKey) + float(keySpan) * (e / pRange))));
}
