// Effect factories found by name without regard to case.
#include <paramBlock/mvu_namedFactoryList.h>

#include <fx/mvu_effectFactory.h>

#include <gtest/gtest.h>

namespace
{
class TestFactory final : public EffectFactory
{
public:
  explicit TestFactory(const char *name) : name(name) {}
  BaseEffectObject *create() override { return nullptr; }
  const char *getClassName() override { return name; }
  bool isSubOf(unsigned) override { return false; }

private:
  const char *name;
};

TEST(NamedFactoryList, AddAndFind)
{
  TestFactory flare("FlareFx"), flareOther("flarefx"), rain("RainFx"), unnamed(nullptr);
  NamedFactoryList list;
  EXPECT_TRUE(list.add(&flare));
  EXPECT_TRUE(list.add(&flare)); // listed already
  EXPECT_FALSE(list.add(&flareOther));
  EXPECT_FALSE(list.add(&unnamed));
  EXPECT_FALSE(list.add(nullptr));
  EXPECT_TRUE(list.add(&rain));
  EXPECT_EQ(list.find("FLAREFX"), &flare);
  EXPECT_EQ(list.find("flareFx"), &flare);
  EXPECT_EQ(list.find("rainfx"), &rain);
  EXPECT_EQ(list.find("Snow"), nullptr);
  EXPECT_EQ(list.find(nullptr), nullptr);
}

TEST(NamedFactoryList, GrowsPastItsStep)
{
  static char names[50][8];
  static TestFactory *factories[50];
  NamedFactoryList list;
  for (int k = 0; k < 50; k++)
  {
    snprintf(names[k], sizeof(names[k]), "fx%d", k);
    factories[k] = new TestFactory(names[k]);
    EXPECT_TRUE(list.add(factories[k]));
  }
  EXPECT_EQ(list.find("FX42"), factories[42]);
  for (TestFactory *f : factories)
    delete f;
}
} // namespace
