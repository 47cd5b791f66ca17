/*
 * Checks reference counting and class queries on DObject through two small derived classes. A
 * shared count of destructor runs, zeroed at the start of the tests that read it, shows when an
 * object dies: on its last release, when a holder lets go, or by a plain delete. The fatal cases
 * run in a lambda given to fatal_text_of, whose returned message is compared whole.
 */
#include <cstdio>
#include <generic/mvu_DObject.h>
#include <gtest/gtest.h>
#include <testing/mvu_testing.h>

namespace
{
int destroyed = 0;

class Resource : public DObject
{
public:
  static const unsigned classId = 0xC03E9CC2;
  ~Resource() override { destroyed++; }
  // Matches its own id, then asks the base, so a Special answers to its own id, Resource's and
  // DObject's.
  bool isSubOf(unsigned id) override { return id == classId || DObject::isSubOf(id); }
  const char *getClassName() override { return "Resource"; }
};

class Special : public Resource
{
public:
  static const unsigned classId = 0xABEFB687;
  bool isSubOf(unsigned id) override { return id == classId || Resource::isSubOf(id); }
  const char *getClassName() override { return "Special"; }
};

// Upper-case hex without prefix or leading zeros, the form expected in the fatal messages: 0x1a2b
// gives "1A2B".
std::string address_of(const void *p)
{
  char text[32];
  snprintf(text, sizeof(text), "%llX", (unsigned long long)(uintptr_t)p);
  return text;
}
} // namespace

TEST(DObject, LastReleaseDestroysAndFrees)
{
  destroyed = 0;
  Resource *r = new Resource;
  EXPECT_EQ(r->getRefCount(), 0);
  r->addRef();
  // The count goes from 1 to 0, so r must not be used after this.
  r->delRef();
  EXPECT_EQ(destroyed, 1);
}

TEST(DObject, TwoHoldersKeepItUntilBothLetGo)
{
  destroyed = 0;
  Resource *r = new Resource;
  {
    DObjectRef<Resource> first(r);
    {
      DObjectRef<Resource> second = first;
      EXPECT_EQ(r->getRefCount(), 2);
    }
    EXPECT_EQ(r->getRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(first->getClassName(), std::string("Resource"));
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(DObject, HolderAddsTheNewReferenceBeforeReleasingTheOld)
{
  destroyed = 0;
  Resource *r = new Resource;
  DObjectRef<Resource> holder(r);
  // Releasing first would take the count from 1 to 0 and destroy the object about to be held.
  holder = r; // the same object again must survive
  EXPECT_EQ(r->getRefCount(), 1);
  EXPECT_EQ(destroyed, 0);
  Resource *other = new Resource;
  holder = other;
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(holder.get(), other);
  holder = nullptr;
  EXPECT_EQ(destroyed, 2);
  EXPECT_FALSE(holder);
  DObjectRef<> empty;
  EXPECT_EQ(empty.get(), nullptr);
}

TEST(DObject, UnreferencedObjectDeletesQuietly)
{
  destroyed = 0;
  delete new Resource;
  EXPECT_EQ(destroyed, 1);
}

TEST(DObject, ClassTestsFollowTheBases)
{
  DObject base;
  Special special;
  Resource resource;
  EXPECT_TRUE(base.isSubOf(1));
  EXPECT_FALSE(base.isSubOf(0xC03E9CC2));
  EXPECT_STREQ(base.getClassName(), "DObject");
  EXPECT_EQ(base.queryById(1), nullptr);
  base.reservedHook();
  EXPECT_TRUE(resource.isSubOf(1));
  EXPECT_TRUE(resource.isSubOf(0xC03E9CC2));
  EXPECT_FALSE(resource.isSubOf(0xABEFB687));
  EXPECT_TRUE(special.isSubOf(1));
  EXPECT_TRUE(special.isSubOf(0xC03E9CC2));
  EXPECT_TRUE(special.isSubOf(0xABEFB687));
  EXPECT_FALSE(special.isSubOf(12345));
  EXPECT_STREQ(special.getClassName(), "Special");
}

TEST(DObject, ReleasingAtZeroIsFatalWithTheFullAddress)
{
  // On the stack with a count of 0, so the release has to end in the report and not in a delete.
  Resource r;
  EXPECT_EQ(mvu::fatal_text_of([&] { r.delRef(); }),
    "generic/mvu_DObject,105:\n    BUG: ref_count already 0 Resource " + address_of(&r));
}

TEST(DObject, DestroyingAReferencedObjectIsFatal)
{
  // Raw storage with placement new lets the destructor be called by hand, with no heap block to
  // free and no second destructor run at the end of the scope.
  alignas(Resource) unsigned char storage[sizeof(Resource)];
  Resource *r = new (storage) Resource;
  r->addRef();
  r->addRef();
  EXPECT_EQ(mvu::fatal_text_of([&] { r->~Resource(); }),
    "generic/mvu_DObject,100:\n    BUG: attempt to destroy DObject(" + address_of(r) + ") with ref_count=2");
}
