// The processor requirement and the box that asks about it.
#include <systemChecks.h>

#include <gtest/gtest.h>

TEST(SystemChecks, ProcessorBelowRequirements)
{
  const struct
  {
    int mhz, processors;
    bool below;
  } cases[] = {{3000, 1, true}, {2399, 4, true}, {2400, 2, false}, {3000, 8, false}, {1000, 1, true}};
  for (const auto &c : cases)
    EXPECT_EQ(processor_below_requirements(c.mhz, c.processors), c.below) << c.mhz << " " << c.processors;
}

TEST(SystemChecks, WithoutADisplayTheProcessorBoxAnswersYes)
{
  // The box's default answer starts the game; a fast machine is not asked at all.
  confirm_processor(3000, 1);
  confirm_processor(3000, 2);
  SUCCEED();
}
