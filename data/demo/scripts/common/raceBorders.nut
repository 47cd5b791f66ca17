// The race's border walls, so that a player sees the route: red translucent walls along both sides of
// the road loop, half a metre beyond its kerbs, from one checkpoint line to the next (the race's
// checkpoints: [road, the border it is entered by]) and round the outside of each turn.
// race_border_segments keeps the walls' ends ([from, to] at their foot), for whoever looks for them.
RACE_BORDER_MARGIN <- 0.5
race_border_segments <- []

// Where the lines from a along da and from b along db cross in x/z (a's height); null when parallel.
function race_border_corner(a, da, b, db)
{
  local det = da.x * db.z - da.z * db.x
  if (fabs(det) < 0.1)
    return null
  local t = ((b.x - a.x) * db.z - (b.z - a.z) * db.x) / det
  return Point3(a.x + da.x * t, a.y, a.z + da.z * t)
}

function add_race_border_wall(b, from, to, centre)
{
  if ((to - from).length() < 0.2)
    return
  b.addBorder(from, to, from, to, centre)
  ::race_border_segments.append([from, to])
}

// The walls of the mode's race borders along the loop of the checkpoints given.
function add_race_borders(mode, checkpoints)
{
  local b = mode.raceBorders()
  b.clear()
  ::race_border_segments = []
  local n = checkpoints.len()
  if (n < 3)
    return
  b.initBorderSize(4.0, 1.4) // one texture tile every 4 m; the walls 1.4 m high
  b.setTexture("levels/tex/border.dds")
  b.setShader("race_border", Color4(1, 1, 1, 0.75))
  // Each line's middle, its driving direction (towards the road it leads into) and its two ends.
  local gates = [], centre = Point3(0, 0, 0)
  foreach (cp in checkpoints)
  {
    local mid = cp[1].getPos(), along = cp[1].getVector()
    local fwd = Point3(along.z, 0, -along.x), into = cp[0].getCenter() - mid
    if (fwd.x * into.x + fwd.z * into.z < 0)
      fwd = Point3(-fwd.x, 0, -fwd.z)
    local out = Point3(-fwd.z, 0, fwd.x) * (cp[1].getLength() / 2 + RACE_BORDER_MARGIN)
    local foot = Point3(mid.x, mid.y - 0.2, mid.z)
    gates.append({ fwd = fwd, ends = [foot + out, foot - out] })
    centre = centre + mid * (1.0 / n)
  }
  foreach (i, g in gates)
  {
    local h = gates[(i + 1) % n]
    foreach (side in [0, 1])
    {
      local from = g.ends[side], to = h.ends[side]
      local corner = race_border_corner(from, g.fwd, to, h.fwd)
      if (corner != null)
      {
        add_race_border_wall(b, from, corner, centre)
        from = corner
      }
      add_race_border_wall(b, from, to, centre)
    }
  }
}
