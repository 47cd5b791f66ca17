// The arithmetic of traceToTriangle, timeToContact, hashName, getCurrentFogColor and the path rule.
#include <scriptMath.h>
#include <gtest/gtest.h>
#include <math.h>

TEST(SegmentTriangle, EdgesEndsAndDegenerateCases)
{
  const Point3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0); // in the plane z = 0
  const struct
  {
    const char *what;
    Point3 start, dir;
    bool hit;
  } cases[] = {
    {"through the middle", {0.25f, 0.25f, -1}, {0, 0, 2}, true},
    {"from the other side", {0.25f, 0.25f, 1}, {0, 0, -2}, true},
    {"zero direction", {0.25f, 0.25f, 0}, {0, 0, 0}, false},
    {"ends exactly on the plane (t = len)", {0.25f, 0.25f, -1}, {0, 0, 1}, false},
    {"ends short", {0.25f, 0.25f, -1}, {0, 0, 0.5f}, false},
    {"edge point u = 1, v = -0 (a negative determinant makes v -0)", {1, 0, -1}, {0, 0, 2}, false},
    {"outside u + v > 1", {0.75f, 0.75f, -1}, {0, 0, 2}, false},
    {"starts behind (t < 0)", {0.25f, 0.25f, 1}, {0, 0, 2}, false},
    {"parallel to the plane", {0.25f, 0.25f, 1}, {1, 0, 0}, false},
    {"u = -0 counts as negative", {-0.f, 0.25f, -1}, {0, 0, 2}, false},
  };
  for (const auto &t : cases)
    EXPECT_EQ(segment_hits_triangle(t.start, t.dir, a, b, c), t.hit) << t.what;
  // Wound the other way the determinant is positive: the edge point u = 1, v = +0 is a hit.
  EXPECT_TRUE(segment_hits_triangle(Point3(0, 1, -1), Point3(0, 0, 2), a, c, b));
  EXPECT_FALSE(segment_hits_triangle(Point3(0, 1.01f, -1), Point3(0, 0, 2), a, c, b));
}

TEST(TimeToContact, RootsAndNoContact)
{
  // P = (1, 0), V = (1, 0), Q = (1, 0): b = 1 - 2 = -1, a = 1 - 1 = 0 -> division by zero; take a case
  // with a = V.Q - Q.Q = -1: V = 0, Q = (1, 0); P = (2, 0): b = -4, c = -4, D = 16 - 16 = 0, t = -2.
  EXPECT_FLOAT_EQ(time_to_contact(Point3(2, 0, 0), Point3(0, 0, 0), Point3(1, 0, 0)), -2.f);
  // P = (1, 0), V = (0, 0), Q = (0, 1): b = 0, a = -1, c = -1: D = -4 < 0.
  EXPECT_FLOAT_EQ(time_to_contact(Point3(1, 5, 0), Point3(0, 7, 0), Point3(0, 9, 1)), -10000.f);
  // P = (1, 0), V = (3, 0), Q = (1, 0): b = 3 - 2 = 1, a = 3 - 1 = 2, c = -1: D = 9, s = 3,
  // t1 = (3 - 1) / 4 = 0.5, t2 = (-1 - 3) / 4 = -1: the positive one.
  EXPECT_FLOAT_EQ(time_to_contact(Point3(1, 0, 0), Point3(3, 0, 0), Point3(1, 0, 0)), 0.5f);
  // Two positive roots give the smaller: P = (1, 0), V = (-6, 0), Q = (-2, 0) -> b = -6 + 4 = -2,
  // a = 12 - 4 = 8, c = -1: D = 4 + 32 = 36, t1 = (6 + 2) / 16 = 0.5, t2 = (2 - 6) / 16 = -0.25.
  EXPECT_FLOAT_EQ(time_to_contact(Point3(1, 0, 0), Point3(-6, 0, 0), Point3(-2, 0, 0)), 0.5f);
  // NaN input: no contact.
  EXPECT_FLOAT_EQ(time_to_contact(Point3(NAN, 0, 0), Point3(1, 0, 0), Point3(1, 0, 0)), -10000.f);
}

TEST(HashName, Lookup2OfTheGameResourceClassNames)
{
  // The engine's class ids are the lookup2 hashes of the class names.
  EXPECT_EQ(hash_string_lookup2("PhysCar", 0), 0x82BD2851u);
  EXPECT_EQ(hash_string_lookup2("Character", 0), 0xA6F87A9Bu);
  EXPECT_EQ(hash_string_lookup2("VehicleAttachments", 0), 0x56674DF9u); // past one 12-byte block
  EXPECT_NE(hash_string_lookup2("abcdefghijkl", 0), hash_string_lookup2("abcdefghijklm", 0));
}

TEST(FogColor, PackedChannelsAsFractions)
{
  Color3 c = unpacked_color3(E3DCOLOR(0xFF8040C0u));
  EXPECT_NEAR(c.r, 0.50196f, 1e-5f);
  EXPECT_NEAR(c.g, 0.25098f, 1e-5f);
  EXPECT_NEAR(c.b, 0.75294f, 1e-5f);
}

TEST(ScriptPaths, RelativeInsideTheGameFolderOnly)
{
  const std::string long_name(512, 'a');
  const struct
  {
    std::string path;
    bool allowed;
  } cases[] = {
    {"profiles/cars/diffuse", true}, {"a..b/c", true}, {"", false}, {"/etc/passwd", false}, {"\\windows", false},
    {"c:/x", false}, {"../x", false}, {"a/../../x", false}, {"a\\..\\x", false}, {"a/..", false},
    {std::string(511, 'a'), true}, {long_name, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(script_path_allowed(c.path.c_str()), c.allowed) << c.path;
}
