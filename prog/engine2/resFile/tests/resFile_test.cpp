/*
 * Checks resource loading and factory registration from bytes in memory and from files on disk.
 * Two static factories are registered once for the suite; they build counted test objects and
 * record what the loader's global names held during the read. Failures are tried both as null
 * results and as fatal errors, whose text is captured and searched. The count of live objects
 * shows whether a rejected object was destroyed, so each test has to free what it loads.
 */
#include <resFile/mvu_resFile.h>
#include <resFileWriter.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace
{
// Goes up in the TestObject constructor and down in its destructor; tests compare it with 0, so an
// object leaked by one test also fails later ones.
int live_objects = 0;

// An object of class id `Id` whose bases accept `BaseId` too.
class TestObject : public DObject
{
public:
  TestObject(unsigned id, int payload) : id(id), payload(payload) { live_objects++; }
  ~TestObject() override { live_objects--; }
  // Falls back to the base test, so DObject::classId is accepted as well as the object's own id.
  bool isSubOf(unsigned class_id) override { return class_id == id || DObject::isSubOf(class_id); }
  const char *getClassName() override { return "TestObject"; }
  unsigned id;
  int payload;
};

// Reads an int32 payload; makes an object of objectClass, or fails for payload -1.
class TestFactory : public ResourceFileFactory
{
public:
  TestFactory(int id, const char *name, unsigned objectClass) : id(id), name(name), objectClass(objectClass) {}
  void getClassId(int *out) override { *out = id; }
  bool isClass(const int *other) override { return *other == id; }
  const char *className() override { return name; }
  // Records its surroundings before reading, so they are kept even when the payload makes the load
  // fail.
  DObject *load(IGenLoad &stream, int extra) override
  {
    lastExtra = extra;
    folderDuringLoad = get_current_resource_file_name();
    // A std::string cannot be assigned a null pointer, so a missing shader name is stored as an
    // empty string.
    shaderNameDuringLoad = get_shader_load_file_name() ? get_shader_load_file_name() : "";
    int payload = stream.readInt();
    return payload == -1 ? nullptr : new TestObject(objectClass, payload);
  }
  int id;
  const char *name;
  // Differs from the factory's own id: the id picks the factory, while this is what the finished
  // object answers to in the class test.
  unsigned objectClass;
  int lastExtra = 0;
  std::string folderDuringLoad, shaderNameDuringLoad;
};

// Low byte first: 42 becomes 2A 00 00 00, and -1 becomes four FF bytes, the payload that makes
// TestFactory fail.
std::vector<uint8_t> int_bytes(int v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

DObject *load_bytes(const std::vector<uint8_t> &bytes, int required, bool fatal, int extra = 0)
{
  MemoryLoadStream stream(bytes.data(), int(bytes.size()));
  return load_resource_from_stream(stream, "<grp-file>", required, extra, fatal);
}

// The first character lands in the low byte, so the id is 0x6E796444: 6E is 'n' and 44 is 'D'.
const uint32_t DDYN = make_class_id('D', 'd', 'y', 'n');
TestFactory ddyn_factory(int(DDYN), "ddyn", 0x1001);
TestFactory short_factory(int(make_class_id('A', 'b', 'c', 0)), "short", 0x1002);

struct Registered : ::testing::Test
{
  // The registry keeps these pointers after the suite ends, which is why both factories are static
  // objects.
  static void SetUpTestSuite()
  {
    add_base_path("./");
    register_resource_file_factory(&ddyn_factory);
    register_resource_file_factory(&short_factory);
  }
};
} // namespace

TEST_F(Registered, LoadsTheObjectOfTheRequiredClassAndPassesExtraThrough)
{
  DObject *object = load_bytes(resource_file_bytes(DDYN, int_bytes(42)), 0x1001, true, 7);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(static_cast<TestObject *>(object)->payload, 42);
  EXPECT_EQ(ddyn_factory.lastExtra, 7);
  // The loader hands over an object without a reference. The addRef and delRef pair takes the
  // count to 1 and back to 0, which destroys it.
  EXPECT_EQ(object->getRefCount(), 0);
  object->addRef();
  object->delRef();
  EXPECT_EQ(live_objects, 0);
}

TEST_F(Registered, BaseClassIdIsAcceptedByTheClassTest)
{
  DObject *object = load_bytes(resource_file_bytes(DDYN, int_bytes(1)), DObject::classId, false);
  ASSERT_NE(object, nullptr);
  // No reference was ever taken, so the object is deleted directly.
  delete object;
}

TEST_F(Registered, WrongClassGivesNullAndLeavesNoObjectAlive)
{
  // The factory does build an object of class 0x1001 here; the loader has to destroy it when the
  // class test for 0x2222 fails.
  EXPECT_EQ(load_bytes(resource_file_bytes(DDYN, int_bytes(1)), 0x2222, false), nullptr);
  EXPECT_EQ(live_objects, 0);
}

TEST_F(Registered, FailuresAreNullWithoutFatalFlag)
{
  // Three separate failures: an id with no factory, a factory that returns null, and a file that
  // cannot be opened.
  EXPECT_EQ(load_bytes(resource_file_bytes(make_class_id('n', 'o', 'n', 'e'), int_bytes(1)), 0x1001, false), nullptr);
  EXPECT_EQ(load_bytes(resource_file_bytes(DDYN, int_bytes(-1)), 0x1001, false), nullptr);
  EXPECT_EQ(load_resource_file("no/such/file.res", 0, 0x1001, false), nullptr);
}

struct FatalCase
{
  std::vector<uint8_t> bytes;
  int required;
  const char *text;
};

TEST_F(Registered, FatalMessagesNameIdsWithTheirCharacters)
{
  const FatalCase cases[] = {
    {resource_file_bytes(make_class_id('n', 'o', 'n', 'e'), int_bytes(1)), 0x1001,
      "unknown resource id 656E6F6E (none) in file '<grp-file>'"},
    {resource_file_bytes(DDYN, int_bytes(-1)), 0x1001, "error loading resource from resource file '<grp-file>'"},
    {resource_file_bytes(DDYN, int_bytes(1)), int(make_class_id('x', 'y', 'z', 0)),
      "resource from resource file '<grp-file>' is incompatible with 7A7978 (xyz )"},
  };
  for (const FatalCase &c : cases)
  {
    // The required id 'xyz' with a zero top byte is 0x007A7978; it prints as 7A7978, and the zero
    // byte shows as a blank after the z.
    std::string text = mvu::fatal_text_of([&] { load_bytes(c.bytes, c.required, true); });
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
  // The third case had built its object before the fatal error, so it must be destroyed on that
  // path too.
  EXPECT_EQ(live_objects, 0);
  std::string text = mvu::fatal_text_of([] { load_resource_file("missing.res", 0, 0x1001, true); });
  EXPECT_NE(text.find("can't open resource file 'missing.res'"), std::string::npos) << text;
}

TEST_F(Registered, DdynIdPrintsItsCharactersInOrderAndTopZeroByteAsBlank)
{
  // DDYN names the factory, not the class 0x1001 of its object, so requiring it fails the class
  // test and puts the id in the message.
  std::string text = mvu::fatal_text_of([] { load_bytes(resource_file_bytes(DDYN, int_bytes(1)), int(DDYN), true); });
  EXPECT_NE(text.find("6E796444 (Ddyn)"), std::string::npos) << text;
  EXPECT_EQ(live_objects, 0);
}

TEST_F(Registered, SameFactoryTwiceKeepsOneEntryAndAClashNamesBoth)
{
  // Neither call may raise a fatal error: the known pointer is found before ids are compared, and
  // null returns at once.
  register_resource_file_factory(&ddyn_factory);
  register_resource_file_factory(nullptr);
  // Lives on the stack, so it must not stay in the registry after this test.
  TestFactory rival(int(DDYN), "rival", 0x1003);
  std::string text = mvu::fatal_text_of([&] { register_resource_file_factory(&rival); });
  EXPECT_NE(text.find("duplicate resource factory class id 6E796444 (Ddyn) for 'rival' and 'ddyn'"), std::string::npos) << text;
  DObject *object = load_bytes(resource_file_bytes(DDYN, int_bytes(3)), 0x1001, true);
  ASSERT_NE(object, nullptr); // still the first factory
  delete object;
}

TEST_F(Registered, FileLoadSetsFolderAndShaderFileNameOnlyWhileReading)
{
  // The results are ignored because the folders may remain from an earlier run; the save below
  // fails if they are unusable.
  mkdir("levels", 0777);
  mkdir("levels/a", 0777);
  ASSERT_TRUE(save_resource_file("levels/a/obj.res", DDYN, int_bytes(5)));
  DObject *object = load_resource_file("levels/a/obj.res", 2, 0x1001, true);
  ASSERT_NE(object, nullptr);
  // The factory copied both names during the read, since the loader has reset them by the time it
  // returns.
  EXPECT_EQ(ddyn_factory.folderDuringLoad, "levels/a/");
  EXPECT_EQ(ddyn_factory.shaderNameDuringLoad, "levels/a/obj.res");
  EXPECT_STREQ(get_current_resource_file_name(), "");
  EXPECT_EQ(get_shader_load_file_name(), nullptr);
  delete object;

  ASSERT_TRUE(save_resource_file("levels/a/bad.res", DDYN, int_bytes(-1)));
  // Payload -1 makes the load end in a fatal error, and the folder name must be reset on that way
  // out as well.
  mvu::fatal_text_of([] { load_resource_file("levels/a/bad.res", 0, 0x1001, true); });
  EXPECT_STREQ(get_current_resource_file_name(), "");
}
