// The loader of streamed parts: one job at a time loads queue[0] on a fiber of the main thread, which
// gives it one slice per act step and pays an overrun back over the following steps.
#include <scene/mvu_streamingScene.h>

#include <ioSys/mvu_loadStall.h>
#include <osApiWrappers/mvu_fiber.h>
#include <osApiWrappers/mvu_strCase.h>
#include <osApiWrappers/mvu_timer.h>
#include <scene/mvu_binDump.h>
#include <texPack/mvu_texPack.h>

#include <algorithm>

namespace
{
// The load runs on a stack of its own, with 128 KB committed of 1 MB reserved.
constexpr size_t JOB_STACK_COMMIT = 0x20000;
constexpr size_t JOB_STACK_RESERVE = 0x100000;

// Converted once, on the first job, and kept for the rest of the run.
void *main_fiber = nullptr;

bool have_main_fiber()
{
  if (!main_fiber)
    main_fiber = convert_thread_to_fiber(nullptr);
  // Another loader (the land's) converted the thread already.
  if (!main_fiber)
    main_fiber = get_current_fiber();
  return main_fiber != nullptr;
}

int64_t timer_now_us() { return usec_since(0); }
} // namespace

// One load on its own fiber. It gives control back at stall points; runJob resumes it. Once the
// load has returned, one more run is needed to set partIndex to -1, which tells runJob that the
// dump can be collected.
class StreamLoadJob final : public LoadStallCallback
{
public:
  StreamLoadJob(StreamingSceneLoader &owner, int part) : loader(owner), partIndex(part), name(owner.parts[part].name) {}

  int64_t sliceStart = 0;
  // Time used by the last slice, which update() then pays off as debt.
  int spentUs = 0;
  int budgetUs = StreamingSceneLoader::SLICE_BUDGET_US;
  void *fiber = nullptr;
  StreamingSceneLoader &loader;
  int partIndex; // -1 once the dump is stored
  // Keeps the part's number after partIndex becomes -1. It is initialised from partIndex and so
  // must stay declared after it.
  const int index = partIndex;
  bool rushing = false; // run to the end without yielding
  BinaryDump *dump = nullptr;
  // The job's own copy: the part list may grow and move its names while the load runs.
  const std::string name;

  static void entry(void *job) { static_cast<StreamLoadJob *>(job)->run(); }

  bool markPoint(const char *, int) override
  {
    // Stall points reached outside the job's fiber must not switch, as it is not the job that is
    // running there.
    if (!onJobFiber() || rushing)
      return true;
    const int64_t elapsed = sinceSliceStart();
    if (elapsed >= budgetUs)
      yield(elapsed);
    return true;
  }
  void idle(int) override
  {
    // While the load only waits, the rest of the slice is of no use to it, so it yields even under
    // budget.
    if (onJobFiber() && !rushing)
      yield(sinceSliceStart());
  }

private:
  bool onJobFiber() const { return fiber && get_current_fiber() == fiber; }
  int64_t sinceSliceStart() const { return loader.clock() - sliceStart; }
  void yield(int64_t elapsed)
  {
    // Summed in 64 bits and clamped, so a very long slice cannot overflow the int.
    spentUs = int(std::min<int64_t>(int64_t(spentUs) + elapsed, 0x7FFFFFFF));
    // Taken back before the switch, so that loads made by the main fiber do not report to this
    // job.
    set_current_load_stall_cb(nullptr);
    switch_to_fiber(main_fiber);
  }

  [[noreturn]] void run()
  {
    // The first switch only starts the fiber.
    switch_to_fiber(main_fiber);
    dump = load_binary_dump_streamed(name.c_str(), *loader.client, loader.sharedTextures, index, this);
    switch_to_fiber(main_fiber);
    set_current_load_stall_cb(nullptr);
    partIndex = -1;
    // A fiber's function must not return, as that would end the thread. The job parks here until
    // endJob deletes the fiber.
    for (;;)
      switch_to_fiber(main_fiber);
  }
};

StreamingSceneLoader::StreamingSceneLoader() : clock(timer_now_us) {}

StreamingSceneLoader *StreamingSceneLoader::create()
{
  init_cpu_timer();
  return new StreamingSceneLoader;
}

StreamingSceneLoader::~StreamingSceneLoader() { unloadAll(); }

int StreamingSceneLoader::find(const char *name) const
{
  // Empty names mark free slots and are skipped.
  for (size_t i = 0; i < parts.size(); i++)
    if (!parts[i].name.empty() && compare_strings_nocase(parts[i].name.c_str(), name) == 0)
      return int(i);
  return -1;
}

// Free slots are reused and parts are never shifted, so an index stays valid while its part is
// known. Adding a slot may move the list, which invalidates references into it.
int StreamingSceneLoader::takeSlot(const char *name)
{
  for (size_t i = 0; i < parts.size(); i++)
    if (parts[i].name.empty() && !parts[i].dump)
    {
      parts[i].name = name;
      return int(i);
    }
  parts.push_back({name, nullptr, false});
  return int(parts.size() - 1);
}

void StreamingSceneLoader::loadPart(int index)
{
  // The null callback makes this load run to its end in one go.
  if (client)
    parts[index].dump = load_binary_dump_streamed(parts[index].name.c_str(), *client, sharedTextures, index, nullptr);
}

int StreamingSceneLoader::loadNow(const char *name)
{
  int index = find(name);
  // A part that is only queued is returned as it is, so the index does not prove that it is
  // loaded.
  if (index >= 0)
    return index;
  index = takeSlot(name);
  loadPart(index);
  return index;
}

int StreamingSceneLoader::request(const char *name)
{
  int index = find(name);
  if (index >= 0)
  {
    // Wanted again before its load ended: it stays.
    parts[index].unloadWhenLoaded = false;
    return index;
  }
  index = takeSlot(name);
  queue.append(index);
  return index;
}

void StreamingSceneLoader::dropPart(int index)
{
  // The client is told while the dump still exists. Emptying the slot afterwards lets takeSlot use
  // it again.
  if (client)
    client->unloadDump(index);
  unload_binary_dump(parts[index].dump, false);
  parts[index] = {};
}

void StreamingSceneLoader::unload(const char *name)
{
  const int index = find(name);
  if (index < 0)
    return;
  // A part in the middle of loading cannot be dropped. Its queue entry stays, since endJob removes
  // entry 0, and the flag makes endJob drop the part.
  const bool loading = job && queue.size() && queue[0] == index;
  // Runs backwards because an erase shifts the entries behind it.
  for (int i = queue.size() - 1; i >= (loading ? 1 : 0); i--)
    if (queue[i] == index)
      queue.erase(i);
  if (loading)
    parts[index].unloadWhenLoaded = true;
  else
    dropPart(index);
}

void StreamingSceneLoader::unloadAll()
{
  // The running job must end first, as endJob writes its dump into the part list.
  finishJob();
  queue.clear();
  for (int i = int(parts.size()) - 1; i >= 0; i--)
    if (parts[i].dump)
    {
      if (client)
        client->unloadDump(i);
      unload_binary_dump(parts[i].dump, false);
    }
  parts.clear();
}

bool StreamingSceneLoader::isKnown(int index) const
{
  return index >= 0 && index < int(parts.size()) && (parts[index].dump || !parts[index].name.empty());
}

bool StreamingSceneLoader::isLoaded(int index) const { return index >= 0 && index < int(parts.size()) && parts[index].dump; }

void StreamingSceneLoader::setSharedTextures(const TexPackFactoryOwner *pack)
{
  sharedTextures.clear();
  if (pack)
    for (int i = 0; i < pack->idCount(); i++)
      sharedTextures.append(pack->ids()[i]);
}

int StreamingSceneLoader::debtUs() const { return job ? job->spentUs : 0; }

void StreamingSceneLoader::update()
{
  if (!queue.size() || !client)
    return;
  if (!job)
  {
    // The nearest part moves to the front, with ties kept by the earlier one. This happens only
    // between jobs, because queue[0] belongs to the running job.
    if (queue.size() > 1)
    {
      int best = 0;
      float bestDist = client->getDumpDistance(queue[0]);
      for (int i = 1; i < queue.size(); i++)
      {
        const float d = client->getDumpDistance(queue[i]);
        if (d < bestDist)
          bestDist = d, best = i;
      }
      std::swap(queue[0], queue[best]);
    }
    startJob();
    // Without a fiber startJob has already loaded the part and removed it from the queue.
    if (!job)
      return;
  }
  // The cap bounds how many steps one long slice can make the loader sit out.
  job->spentUs = std::min(job->spentUs, MAX_DEBT_US);
  // Overruns up to a fifth are forgiven: for a budget of 1000 us, 1200 still runs, while 1201 pays
  // back a portion and skips this step.
  if (job->spentUs * 10 > job->budgetUs * 12)
  {
    job->spentUs -= DEBT_PAYBACK_US;
    return;
  }
  job->spentUs = 0;
  job->sliceStart = clock();
  runJob();
}

void StreamingSceneLoader::startJob()
{
  const int index = queue[0];
  job = new StreamLoadJob(*this, index);
  if (have_main_fiber())
    job->fiber = create_fiber(JOB_STACK_COMMIT, JOB_STACK_RESERVE, StreamLoadJob::entry, job);
  if (!job->fiber)
  {
    delete job;
    job = nullptr;
    if (!parts[index].dump)
      loadPart(index);
    queue.erase(0);
    return;
  }
  // Runs only as far as the first switch in run(); the load begins with the first runJob.
  switch_to_fiber(job->fiber);
}

void StreamingSceneLoader::runJob()
{
  set_current_load_stall_cb(job);
  switch_to_fiber(job->fiber);
  // The load may have returned without a stall point to take the callback back.
  set_current_load_stall_cb(nullptr);
  if (job->partIndex == -1)
    endJob();
}

void StreamingSceneLoader::endJob()
{
  const int index = job->index;
  Part &part = parts[index];
  part.dump = job->dump;
  // Called from the main fiber, so the fiber being deleted is not the running one.
  delete_fiber(job->fiber);
  delete job;
  job = nullptr;
  // Entry 0 goes before a possible dropPart, so the queue never refers to a freed slot.
  queue.erase(0);
  if (part.unloadWhenLoaded)
    dropPart(index);
}

void StreamingSceneLoader::finishJob()
{
  if (!job)
    return;
  // Stops markPoint and idle from yielding, so one run completes the load and the next ends the
  // job.
  job->rushing = true;
  while (job)
    runJob();
}
