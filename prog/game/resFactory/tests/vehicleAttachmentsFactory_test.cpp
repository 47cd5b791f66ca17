// The VehicleAttachments resource: both data-block forms, the trailer, one prototype per data record,
// sharing and freeing, and the items a description yields after the common ones.
#include <vehicleAttachmentsFactory.h>
#include <vehicleAttachments.h>
#include <attachmentsWriter.h>
#include <gameRes/mvu_gameResSystem.h>
#include <grpWriter.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

namespace
{
// Each set begins with these two items, so the item counts expected below are the description's
// own blocks plus two. The fourth row of driver's matrix is its position; horn has no matrix.
const char *common_text = R"(
commonAttachments{
  driver{ tm:m=[[1,0,0][0,1,0][0,0,1][0.4,0.6,0]]; }
  horn{}
}
)";

class AttachmentsResourceTest : public ::testing::Test
{
protected:
  // Runs once, before the first test. The factory is registered and the common description is on
  // disk before any data is loaded; the temporary stream closes the file at the end of its
  // statement.
  static void SetUpTestSuite()
  {
    init_case_tables();
    add_base_path("./");
    register_vehicle_attachments_factory();
    std::filesystem::create_directories("config");
    std::filesystem::create_directories("res");
    std::ofstream("config/car_common.blk") << common_text;
  }
  static GameResourceFactory &factory() { return *vehicle_attachments_factory(); }

  // The blocks stay empty, so the kinds of item the tests see come from the names alone.
  static DataBlock car(std::initializer_list<const char *> blocks)
  {
    DataBlock d;
    for (const char *b : blocks)
      d.addNewBlock(b);
    return d;
  }
  static void load(int dataId, const std::vector<uint8_t> &bytes)
  {
    MemoryLoadStream s(bytes.data(), int(bytes.size()));
    factory().loadData(dataId, s);
  }
  // The factory's GameResource pointer is really the address of the set's ICarPart base. It is
  // first taken back as that, so that the static_cast can adjust it to the whole object; one
  // direct reinterpret_cast would miss any offset between the two. Null stays null.
  static VehicleAttachments *prototype(GameResource *r) { return static_cast<VehicleAttachments *>(reinterpret_cast<ICarPart *>(r)); }
};

TEST_F(AttachmentsResourceTest, ClassAndName)
{
  EXPECT_EQ(factory().classId(), 0x56674DF9u);
  EXPECT_STREQ(factory().className(), "VehicleAttachments");
}

TEST_F(AttachmentsResourceTest, DescriptionItemsFollowTheCommonOnes)
{
  for (BlkForm form : {BlkForm::Binary, BlkForm::TextContainer})
  {
    SCOPED_TRACE(int(form));
    // Each form has an id of its own: a load under an id whose data is still held does not read
    // the stream, so the second form would go untested.
    const int id = 100 + int(form);
    load(id, vehicle_attachments_bytes(car({"engine", "exhaust", "light_f"}), form));
    factory().createResource(id, id, nullptr, 0);
    VehicleAttachments *set = prototype(factory().getResource(id));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->itemCount(), 5);
    EXPECT_EQ(set->item(0)->name, "driver");
    EXPECT_EQ(set->item(0)->descTm.col[3], Point3(0.4f, 0.6f, 0));
    EXPECT_EQ(set->item(1)->name, "horn");
    EXPECT_TRUE(set->item(2)->isKindOf(ATTACH_ENGINE));
    EXPECT_TRUE(set->item(2)->isKindOf(ATTACH_SOUND));
    EXPECT_EQ(set->engineItem(), set->item(2));
    EXPECT_TRUE(set->item(3)->isKindOf(ATTACH_EFFECT));
    EXPECT_EQ(set->exhaustCount(), 1);
    EXPECT_TRUE(set->item(4)->isKindOf(ATTACH_PLAIN)); // not the exact name "light"
    EXPECT_FALSE(set->item(4)->isKindOf(ATTACH_LIGHT));
    // release needs the pointer as the factory gave it, so the way back goes through ICarPart too.
    factory().release(reinterpret_cast<GameResource *>(static_cast<ICarPart *>(set)));
  }
  factory().freeUnused();
}

TEST_F(AttachmentsResourceTest, GearboxBlockIsAlsoAPlainItem)
{
  DataBlock d;
  DataBlock *g = d.addNewBlock("gearboxSnd");
  g->addStr("group", "cars");
  g->addStr("event", "gear");
  load(200, vehicle_attachments_bytes(d));
  factory().createResource(200, 200, nullptr, 0);
  VehicleAttachments *set = prototype(factory().getResource(200));
  ASSERT_EQ(set->itemCount(), 3);
  EXPECT_EQ(set->item(2)->name, "gearboxSnd");
  // The block has no tm, so its item gets the identity matrix.
  EXPECT_EQ(set->item(2)->descTm, TMatrix::IDENT);
  factory().release(reinterpret_cast<GameResource *>(static_cast<ICarPart *>(set)));
  factory().freeUnused();
}

TEST_F(AttachmentsResourceTest, OnePrototypePerDataSharedAndFreedWithItsLastResource)
{
  const int before = vehicle_attachments_prototype_count();
  load(300, vehicle_attachments_bytes(car({"stop_l"})));
  std::vector<uint8_t> other = vehicle_attachments_bytes(car({"stop_l", "stop_r"}));
  load(300, other); // the data is held: the second stream is not read
  // loadData itself makes the prototype, before any resource exists. The count is compared with
  // the one at the start, so sets held from elsewhere would not matter.
  EXPECT_EQ(vehicle_attachments_prototype_count(), before + 1);
  factory().createResource(301, 300, nullptr, 0);
  factory().createResource(302, 300, nullptr, 0);
  factory().createResource(303, 999, nullptr, 0); // no such data: nothing made
  EXPECT_EQ(factory().getResource(303), nullptr);
  GameResource *a = factory().getResource(301);
  GameResource *b = factory().getResource(302);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(prototype(a)->itemCount(), 3); // two common items and stop_l
  factory().release(a);
  EXPECT_TRUE(factory().freeUnused()); // 301 goes, 302 still holds the data
  EXPECT_EQ(vehicle_attachments_prototype_count(), before + 1);
  // Both resources share one pointer, so the id tells which of them is meant.
  factory().releaseById(302);
  EXPECT_TRUE(factory().freeUnused());
  EXPECT_EQ(vehicle_attachments_prototype_count(), before);
  EXPECT_FALSE(factory().freeUnused());
}

TEST_F(AttachmentsResourceTest, DamagedDataIsFatal)
{
  std::vector<uint8_t> good = vehicle_attachments_bytes(car({"stop_l"}));
  std::vector<uint8_t> wrongTrailer = good;
  // The trailer is the last four bytes: here its first byte is changed, and in the next copy all
  // four are cut off.
  wrongTrailer[wrongTrailer.size() - 4] = 0xF8;
  std::vector<uint8_t> noTrailer(good.begin(), good.end() - 4);
  std::vector<uint8_t> textCut = vehicle_attachments_bytes(car({"stop_l"}), BlkForm::TextContainer);
  textCut.resize(16);
  const struct
  {
    const char *what;
    std::vector<uint8_t> bytes;
    const char *message;
  } cases[] = {
    {"wrong trailer", wrongTrailer, "invalid resource VehicleAttachments "},
    {"no trailer", noTrailer, "invalid resource VehicleAttachments "},
    {"cut text", textCut, "error while reading resource VehicleAttachments in stream"},
  };
  const int before = vehicle_attachments_prototype_count();
  // Each case loads under a fresh id, so none can be passed over as data already held.
  int id = 400;
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    std::string text = mvu::fatal_text_of([&] { load(id, c.bytes); });
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find("resFactory/Car_Generic_gameres"), std::string::npos) << text;
    id++;
  }
  // A load that ends in a fatal error must leave no prototype behind.
  EXPECT_EQ(vehicle_attachments_prototype_count(), before);
}

TEST_F(AttachmentsResourceTest, PackFromTheWriterIsServedByName)
{
  ASSERT_TRUE(write_vehicle_attachments_pack("res/packed_car.grp", "packed_car", car({"exhaust_1", "back_l"})));
  // The pack's index is read first, so that the resource can then be found by name.
  read_game_resource_pack_index("res/packed_car.grp");
  GameResource *r = get_game_resource("packed_car");
  ASSERT_NE(r, nullptr);
  VehicleAttachments *set = prototype(r);
  EXPECT_EQ(set->itemCount(), 4);
  // back_l is an item of the set and is also listed in back; the four items are the two common
  // ones and the two described here.
  EXPECT_EQ(set->back.size(), 1u);
  EXPECT_EQ(set->exhaustCount(), 1); // a plain item named exhaust_1 is still an exhaust
  release_game_resource(r);
  free_unused_game_resources();
}
} // namespace
