// The loader fiber: one pass serves every queued chunk and tile; a pass pauses at the stream's and the
// driver's progress points once the slice's budget is spent and goes on there in the next slice.
#include <3d/mvu_drv3d.h>
#include <debug/mvu_sourceUnit.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <osApiWrappers/mvu_fiber.h>
#include <osApiWrappers/mvu_timer.h>

#define STALL_POINT() markPoint(MVU_SOURCE_UNIT, __LINE__)

static constexpr size_t LOADER_STACK_COMMIT = 131072;
static constexpr size_t LOADER_STACK_RESERVE = 1048576;

bool HeightmapLand::startLoaderFiber()
{
  if (!mainFiber)
  {
    mainFiber = convert_thread_to_fiber(nullptr);
    // An earlier land converted the thread already.
    if (!mainFiber)
      mainFiber = get_current_fiber();
  }
  if (loaderFiber)
    return true;
  stopRequested = false;
  parked = true;
  loaderFiber = create_fiber(LOADER_STACK_COMMIT, LOADER_STACK_RESERVE, loaderEntry, this);
  return loaderFiber != nullptr;
}

void HeightmapLand::loaderEntry(void *land) { static_cast<HeightmapLand *>(land)->loaderMain(); }

void HeightmapLand::loaderMain()
{
  parked = false;
  while (!stopRequested)
  {
    if (finishing)
    {
      parked = true;
      while (finishing)
      {
        switchToMain(SLICE_PARKED);
        if (stopRequested)
        {
          parked = true;
          for (;;)
            switchToMain(SLICE_PARKED);
        }
      }
      parked = false;
    }
    inPass = true;
    STALL_POINT();
    for (int l = 0; l < numLevels; l++)
      loadPendingSliced(l);
    colorTileStore.processSliced(io);
    detailTileStore.processSliced(io);
    STALL_POINT();
    inPass = false;
    if (isIdle())
      switchToMain(SLICE_PASS_DONE);
  }
  parked = true;
  for (;;)
    switchToMain(SLICE_PARKED);
}

void HeightmapLand::switchToMain(SliceEnd reason)
{
  sliceEnd = reason;
  switch_to_fiber(mainFiber);
}

void HeightmapLand::runSlice()
{
  Driver3d::set_load_stall_cb(this);
  onLoader = true;
  switch_to_fiber(loaderFiber);
  onLoader = false;
  Driver3d::set_load_stall_cb(nullptr);
}

void HeightmapLand::continueLoading()
{
  if (!loaderFiber)
    return;
  sliceStart = cpu_ticks();
  runSlice();
}

// A loader paused inside a read or an upload is run, without a budget, to the next point where it is
// not, so that the game's fiber may use the stream or drop the textures a job points at; or, with the
// queues emptied, to the end of its pass, so that the tables may go.
void HeightmapLand::quietLoader(Rush until)
{
  if (!loaderFiber || onLoader || (until == RUSH_TO_PASS_END ? !inPass : io.busy == 0))
    return;
  rushing = until;
  runSlice();
  rushing = RUSH_NONE;
}

void HeightmapLand::finishLoading()
{
  finishing = true;
  while (loaderFiber && !parked)
    continueLoading();
  for (int l = 0; l < numLevels; l++)
    loadPendingNow(l);
  colorTileStore.processNow(io);
  detailTileStore.processNow(io);
  finishing = false;
}

void HeightmapLand::stopLoading()
{
  if (!loaderFiber)
    return;
  stopRequested = true;
  runSlice();
  delete_fiber(loaderFiber);
  loaderFiber = nullptr;
}

bool HeightmapLand::sliceOver(int64_t extraUs) const
{
  if (!onLoader || stopRequested)
    return false;
  if (rushing != RUSH_NONE)
    return rushing == RUSH_TO_QUIET_STREAM && io.busy == 0;
  return usec_since(sliceStart) + extraUs >= budgetUs;
}

bool HeightmapLand::markPoint(const char *, int)
{
  if (sliceOver(0))
    switchToMain(SLICE_MARK);
  return true;
}

void HeightmapLand::idle(int wait_ms)
{
  if (sliceOver(1000 * int64_t(wait_ms)))
    switchToMain(SLICE_IDLE);
}
