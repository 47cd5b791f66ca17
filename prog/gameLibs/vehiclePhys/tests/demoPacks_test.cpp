// Every pack of the demo's resource folder as built, indexed together as the game does: no two packs
// give one name to different resources, and the car's resources are where the car looks for them.
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_testing.h>
#include <vehiclePhys/mvu_physCar.h>
#include <gtest/gtest.h>

#include <filesystem>

TEST(DemoPacks, AllPacksIndexTogetherWithoutAClash)
{
  init_case_tables();
  add_base_path(""); // the folder's name is absolute: the empty search folder finds it
  int packs = 0;
  for (const auto &entry : std::filesystem::directory_iterator(MVU_DEMO_RES))
    packs += entry.path().extension() == ".grp";
  ASSERT_GE(packs, 2) << "the car's and the models' packs at least";
  {
    mvu::FatalThrowScope scope;
    EXPECT_NO_THROW(scan_game_resource_packs(MVU_DEMO_RES "/", false));
  }
  const struct
  {
    const char *name;
    uint32_t classId;
  } cases[] = {
    {"demo_car", PHYSCAR_GAMERES_CLASS},
    {"demo_car_body", PHYS_OBJ_GAMERES_CLASS},
    {"demo_car_phys", PHYS_SYS_GAMERES_CLASS},
    {"demo_car_paint", DYNMODEL_GAMERES_CLASS}, // the body's paintable form
    {"demo_car_model", DYNMODEL_GAMERES_CLASS}, // the plain model, for the scenery
    {"demo_traffic_car", PHYSCAR_GAMERES_CLASS}, // the traffic's, in white paint
    {"demo_traffic_car_paint", DYNMODEL_GAMERES_CLASS},
  };
  for (const auto &c : cases)
    EXPECT_EQ(get_game_resource_class_id_by_name(c.name), c.classId) << c.name;
}
