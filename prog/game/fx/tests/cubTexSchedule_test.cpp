// The cube map's face plan: priority faces from the heading, the five-step rotation, face cameras.
#include <cubTexSchedule.h>

#include <gtest/gtest.h>

#include <map>

TEST(CubTexPriority, LargerHorizontalAxisLeadsAndZWinsATie)
{
  const struct
  {
    Point3 d;
    int main, second;
  } cases[] = {
    {{1, 0, 0.2f}, 0, 4}, {{-1, 0, 0.2f}, 1, 4}, {{0.3f, 0, -1}, 5, 0}, {{-0.3f, 0, 1}, 4, 1},
    {{0.5f, 0, 0.5f}, 4, 0}, {{0, -1, 0}, 5, 1}, // straight down: no heading, both signs count as not positive
  };
  for (const auto &c : cases)
  {
    CubTexPriority p = cubtex_priority_faces(c.d);
    EXPECT_EQ(p.main, c.main) << c.d.x << "," << c.d.z;
    EXPECT_EQ(p.second, c.second) << c.d.x << "," << c.d.z;
  }
}

TEST(CubTexRotation, FiveStepsDrawEachPriorityFaceTwiceAndTheOthersInTurn)
{
  CubTexRotation r;
  const Point3 heading{1, 0, 0.3f}; // faces 0 and 4 lead
  const int expected[] = {1, 0, 4, 0, 4, 2, 0, 4, 0, 4, 3, 0, 4, 0, 4, 5, 0, 4, 0, 4, 1};
  for (int i = 0; i < int(sizeof(expected) / sizeof(expected[0])); i++)
  {
    CubTexRotation::Pick p = r.next(heading);
    EXPECT_EQ(p.face, expected[i]) << "update " << i;
    EXPECT_FLOAT_EQ(p.fadePeriods, i % 5 == 0 ? 20.f : 2.f) << "update " << i;
  }
}

TEST(CubTexRotation, UpAndDownFacesAreNeverPriorityWhateverTheHeading)
{
  CubTexRotation r;
  std::map<int, int> count;
  const Point3 headings[] = {{0, 1, 0}, {0, -1, 0}, {0.1f, 0.99f, 0}, {0, -0.99f, 0.1f}};
  for (const Point3 &h : headings)
    for (int i = 0; i < 20; i++)
    {
      CubTexRotation::Pick p = r.next(h);
      if (p.fadePeriods == 2.f)
        count[p.face]++;
    }
  EXPECT_EQ(count[2], 0);
  EXPECT_EQ(count[3], 0);
}

TEST(CubTexFaceCamera, AxesOfEveryFaceAreRightHandedOverTheirUp)
{
  const Point3 forward[CUBE_FACES] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const Point3 up[CUBE_FACES] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
  // Direct3D's cube faces: right of +X is -Z, of -X is +Z, of +Y and -Y is +X, of +Z is +X, of -Z is -X.
  const Point3 right[CUBE_FACES] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
  const Point3 pos{3, 4, 5};
  for (int f = 0; f < CUBE_FACES; f++)
  {
    TMatrix tm = cubtex_face_camera(f, pos);
    for (int k = 0; k < 3; k++)
    {
      EXPECT_FLOAT_EQ((&tm.col[0].x)[k], (&right[f].x)[k]) << "face " << f;
      EXPECT_FLOAT_EQ((&tm.col[1].x)[k], (&up[f].x)[k]) << "face " << f;
      EXPECT_FLOAT_EQ((&tm.col[2].x)[k], (&forward[f].x)[k]) << "face " << f;
    }
    EXPECT_FLOAT_EQ(tm.col[3].y, 4.f);
  }
}
