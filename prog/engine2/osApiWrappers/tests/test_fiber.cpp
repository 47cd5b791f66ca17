#include <gtest/gtest.h>
#include <osApiWrappers/mvu_fiber.h>
#include <vector>

namespace
{
struct Loader
{
  void *mainFiber = nullptr;
  std::vector<int> steps;
  bool finished = false;
};

// A loader that does its work in slices and hands control back after each one.
void loader_fiber(void *parameter)
{
  Loader *loader = static_cast<Loader *>(parameter);
  for (int slice = 0; slice < 3; slice++)
  {
    loader->steps.push_back(slice);
    switch_to_fiber(loader->mainFiber);
  }
  loader->finished = true;
  for (;;)
    switch_to_fiber(loader->mainFiber);
}
} // namespace

TEST(Fibers, LoaderRunsInSlicesAndReturnsToTheMainFiber)
{
  Loader loader;
  loader.mainFiber = convert_thread_to_fiber(nullptr);
  ASSERT_NE(loader.mainFiber, nullptr);
  EXPECT_EQ(convert_thread_to_fiber(nullptr), nullptr); // converted already: the handle comes from here
  EXPECT_EQ(get_current_fiber(), loader.mainFiber);
  void *fiber = create_fiber(128 * 1024, 1024 * 1024, loader_fiber, &loader);
  ASSERT_NE(fiber, nullptr);
  EXPECT_TRUE(loader.steps.empty()); // creating a fiber runs nothing
  int switches = 0;
  while (!loader.finished)
  {
    switch_to_fiber(fiber);
    switches++;
    EXPECT_EQ(int(loader.steps.size()), switches < 4 ? switches : 3);
  }
  EXPECT_EQ(switches, 4);
  EXPECT_EQ(loader.steps, (std::vector<int>{0, 1, 2}));
  delete_fiber(fiber);
  delete_fiber(loader.mainFiber);
}
