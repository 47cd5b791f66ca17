// The physical-material table and its loader.
#include <scene/mvu_physMat.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_strCase.h>
#include <cstdio>

namespace
{
// The state behind all of PhysMat. Materials refer to classes by index, and interact is a square
// matrix over the classes in which a pair's authoritative record sits at larger index * n +
// smaller index.
struct Tables
{
  std::vector<PhysMaterial> materials;
  std::vector<std::string> classes;
  std::vector<InteractProps> interact;
  // Held by pointer so that entries keep their address while the vector grows; the interaction
  // records store raw pointers to them.
  std::vector<std::unique_ptr<CollisionFxEntry>> fx;
};
Tables tables;

const char *const fx_type_names[] = {"Tires", "Dust", "Sparks", "Splash", "Trash"};

// The code after each use relies on control not coming back, for example by dereferencing the
// pointer that was just found to be null.
#define PHYSMAT_FATAL(...) (set_fatal_location("scene/physMat", __LINE__), fatal_error(__VA_ARGS__))

// Ignores case and returns the index that materials store as bfClass, or -1 for an unknown name.
int find_class(const char *name)
{
  for (size_t i = 0; i < tables.classes.size(); i++)
    if (compare_strings_nocase(tables.classes[i].c_str(), name) == 0)
      return int(i);
  return -1;
}

// Building a std::string from a null pointer is undefined, so null becomes an empty string.
std::string owned(const char *s) { return s ? s : ""; }

void read_material(const DataBlock &b, const PhysMaterial &def, PhysMaterial &m)
{
  // Starting from a full copy lets anything the block leaves out, the class included, come from
  // the defaults.
  m = def;
  const char *cls = b.getStr("bf_class", nullptr);
  if (cls && *cls)
  {
    m.bfClass = find_class(cls);
    if (m.bfClass < 0)
    {
      // An unknown class is added on first use, so the number of classes is final only after every
      // material has been read.
      m.bfClass = int(tables.classes.size());
      tables.classes.push_back(cls);
    }
  }
  m.iak = b.getReal("iak", def.iak);
  m.iwk = b.getReal("iwk", def.iwk);
  m.rbk = b.getReal("rbk", def.rbk);
  m.shakeFactor = b.getReal("shake_factor", def.shakeFactor);
  m.mkDmg = b.getBool("mk_dmg", def.mkDmg);
  m.dontTrace = b.getBool("dont_trace", def.dontTrace);
  m.clippable = b.getBool("clippable", def.clippable);
  m.autoReset = b.getReal("autoReset", def.autoReset);
  m.disableControl = b.getBool("disable_control", def.disableControl);
  m.invisibleClipping = b.getBool("invisible_clipping", def.invisibleClipping);
  m.phobjOnly = b.getBool("phobj_only", def.phobjOnly);
  m.color = b.getColor("color", def.color);
  m.damageK = b.getReal("damage_k", def.damageK);
  m.flyThroughClip = b.getBool("fly_through_clip", def.flyThroughClip);
  m.stickK = b.getReal("stick_k", def.stickK);
  m.lifeTime = b.getReal("life_time", def.lifeTime);
  m.cameraCollision = b.getBool("camera_collision", def.cameraCollision);
  m.physicsCollision = b.getBool("physics_collision", def.physicsCollision);
  m.bulletsCollision = b.getBool("bullets_collision", def.bulletsCollision);
  m.charactersCollision = b.getBool("characters_collision", def.charactersCollision);
  m.charactersCollision2 = b.getBool("characters_collision2", def.charactersCollision2);
  m.charactersCollision3 = b.getBool("characters_collision3", def.charactersCollision3);
  m.directOcclusion = b.getReal("direct_occlusion", def.directOcclusion);
  m.reverbOcclusion = b.getReal("reverb_occlusion", def.reverbOcclusion);
  // An empty default is passed as null, and owned turns a null result back into an empty string.
  m.sndMat = owned(b.getStr("sndMat", def.sndMat.empty() ? nullptr : def.sndMat.c_str()));
}

void read_fx(const DataBlock &list, const char *fileName)
{
  for (int i = 0; i < list.blockCount(); i++)
  {
    const DataBlock &b = *list.getBlock(i);
    int type = -1;
    for (int t = 0; t < 5; t++)
      if (compare_strings_nocase(block_name_text(b), fx_type_names[t]) == 0)
        type = t;
    if (type < 0)
      PHYSMAT_FATAL("Invalid fx type '%s' (%s)", block_name_text(b), fileName);
    const char *name = b.getStr("name", nullptr);
    if (!name)
      PHYSMAT_FATAL("Empty fx names is not allowed! (type '%s') (%s)", block_name_text(b), fileName);
    auto e = std::make_unique<CollisionFxEntry>();
    e->name = name;
    e->type = type;
    e->params.loadFromDataBlock(b);
    tables.fx.push_back(std::move(e));
  }
}

// The values already in p serve as defaults for the numbers, but its effects are replaced. A block
// without matfx therefore leaves the pair with no effects, even if it had inherited some.
void read_pair(const DataBlock &b, InteractProps &p)
{
  p.bk = b.getReal("bk", p.bk);
  p.fk = b.getReal("fk", p.fk);
  p.en = b.getBool("en", p.en);
  p.fx.clear();
  int matfx = b.getNameId("matfx");
  // Walks all parameters because matfx may appear several times, once per effect. A negative name
  // id means there is none, and the loop does not run.
  for (int i = 0; matfx >= 0 && i < b.paramCount(); i++)
    if (b.getParamNameId(i) == matfx && b.getParamType(i) == DataBlock::TYPE_STRING)
    {
      CollisionFxEntry *found = nullptr;
      for (auto &e : tables.fx)
        if (compare_strings_nocase(e->name.c_str(), b.getStr(i)) == 0)
        {
          found = e.get();
          break;
        }
      // Effects are looked up by name here, so the CollisionFX block has to be read before any
      // pair or class default.
      if (!found)
        PHYSMAT_FATAL("cannot find matfx='%s'", b.getStr(i));
      p.fx.push_back(found);
    }
}

bool has_fx(const InteractProps &p, const CollisionFxEntry *e)
{
  for (const CollisionFxEntry *x : p.fx)
    if (x == e)
      return true;
  return false;
}

// The dump is formatted and dropped, as the system does.
void dump_pair(const InteractProps &p, int i, int j, std::string &out)
{
  char text[256];
  snprintf(text, sizeof(text), "InteractProps(%s<->%s) id=%d bk=%.4f fk=%.4f", tables.classes[i].c_str(),
    tables.classes[j].c_str(), p.id, p.bk, p.fk);
  out = text;
  for (size_t k = 0; k < p.fx.size(); k++)
  {
    snprintf(text, sizeof(text), " fx%d='%s'", int(k), p.fx[k]->name.c_str());
    out += text;
  }
}

// The one record of a table without interactions: surfaces keep their own grip.
InteractProps default_record()
{
  InteractProps p;
  p.id = 0;
  p.fk = 1;
  return p;
}

void default_tables()
{
  tables.materials.push_back(PhysMaterial());
  tables.interact.push_back(default_record());
}

// An id out of range falls back to material 0, unlike getMaterial, which treats it as fatal.
int material_or_default(int id) { return id >= 0 && id < int(tables.materials.size()) ? id : 0; }
} // namespace

// Frees everything at once, so pointers and references handed out earlier, such as those from
// getMaterials or getInteractProps, become invalid.
void PhysMat::release() { tables = Tables(); }

void PhysMat::init(const char *fileName)
{
  release();
  // Added before anything is read, so this class always has index 0.
  tables.classes.push_back("DefPhysMat");
  DataBlock blk;
  // A missing name or a file that does not load is not fatal: the tables get one default material
  // and one interaction record.
  if (!fileName || !blk.load(fileName))
    return default_tables();

  const DataBlock *options = blk.getBlockByName("PhysMatOptions");
  const int fatalWhenNotInit = options ? options->getInt("fatalWhenNotInit", 0) : 0;
  const bool dumpResults = options ? options->getBool("dumpResults", false) : false;

  const DataBlock *mats = blk.getBlockByName("PhysMats");
  if (!mats)
    PHYSMAT_FATAL("'PhysMats' section required! (%s)", fileName);
  const DataBlock *defBlk = mats->getBlockByName("__DefaultParams");
  if (!defBlk)
    PHYSMAT_FATAL("'__DefaultParams' section required in 'PhysMats'! (%s)", fileName);
  PhysMaterial def;
  // Read ahead of the loop so that the defaults apply wherever their block stands in the section.
  // They are not added to the table as a material.
  read_material(*defBlk, PhysMaterial(), def);
  for (int i = 0; i < mats->blockCount(); i++)
  {
    const DataBlock &b = *mats->getBlock(i);
    if (&b == defBlk)
      continue;
    const char *name = b.getBlockName();
    if (!name || !*name)
      PHYSMAT_FATAL("Empty physmat names is not allowed! (%s)", fileName);
    PhysMaterial m;
    read_material(b, def, m);
    // The id is the index in the table, so the first material listed gets 0, the id that
    // getMaterialId also returns for unknown names.
    m.id = int(tables.materials.size());
    m.name = name;
    tables.materials.push_back(std::move(m));
  }

  if (const DataBlock *fx = blk.getBlockByName("CollisionFX"))
    read_fx(*fx, fileName);

  // The matrix and the default lists are sized from this count, so no class may be added after
  // this point.
  const int n = int(tables.classes.size());
  std::vector<InteractProps> defaults(n);
  std::vector<bool> hasDefault(n, false);
  if (const DataBlock *list = blk.getBlockByName("BfClassDefaultList"))
    for (int i = 0; i < list->blockCount(); i++)
    {
      const DataBlock &b = *list->getBlock(i);
      int c = find_class(block_name_text(b));
      if (c < 0)
        PHYSMAT_FATAL("bf_class '%s' not found while loading defaults for BfClasses!", block_name_text(b));
      defaults[c].id = 0;
      hasDefault[c] = true;
      read_pair(b, defaults[c]);
    }

  std::vector<bool> inited(size_t(n) * n, false);
  tables.interact.assign(size_t(n) * n, InteractProps());
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
    {
      InteractProps &p = tables.interact[size_t(i) * n + j];
      // Factors of the two class defaults are multiplied, so 0.5 and 0.8 give 0.4. An effect is
      // kept only when both classes list it.
      p.bk = defaults[i].bk * defaults[j].bk;
      p.fk = defaults[i].fk * defaults[j].fk;
      for (CollisionFxEntry *e : defaults[i].fx)
        if (has_fx(defaults[j], e))
          p.fx.push_back(e);
      // The order of the classes does not matter: with n = 4, classes 1 and 3 give 3 * 4 + 1 = 13
      // either way. Both mirrored cells carry this id.
      p.id = std::max(i, j) * n + std::min(i, j);
      // A pair counts as set from defaults only when both of its classes have a default block.
      if (hasDefault[i] && hasDefault[j])
        inited[p.id] = true;
    }

  const DataBlock *pairs = blk.getBlockByName("InteractPropsList");
  if (!pairs)
    PHYSMAT_FATAL("'InteractPropsList' section required! (%s)", fileName);
  std::vector<bool> setByBlock(size_t(n) * n, false);
  for (int a = 0; a < pairs->blockCount(); a++)
  {
    const DataBlock &A = *pairs->getBlock(a);
    int ca = find_class(block_name_text(A));
    if (ca < 0)
      PHYSMAT_FATAL("bf_class '%s' not found while loading interact props!", block_name_text(A));
    for (int b = 0; b < A.blockCount(); b++)
    {
      const DataBlock &B = *A.getBlock(b);
      int cb = find_class(block_name_text(B));
      if (cb < 0)
        PHYSMAT_FATAL("bf_class '%s' not found while loading interact props for '%s'!", block_name_text(B), block_name_text(A));
      int index = std::max(ca, cb) * n + std::min(ca, cb);
      // Since the index ignores order, listing B under A and also A under B is a duplicate too.
      if (setByBlock[index])
        PHYSMAT_FATAL("'%s' and '%s' interact props already set!", block_name_text(A), block_name_text(B));
      setByBlock[index] = true;
      // Starts from the record combined from the defaults and overwrites only this cell. The
      // mirrored cell keeps the defaults, so lookups must go through the ordered index.
      read_pair(B, tables.interact[index]);
      tables.interact[index].id = index;
      inited[index] = true;
    }
  }

  std::string line;
  if (dumpResults)
    for (int i = 0; i < n; i++)
      for (int j = i; j < n; j++)
        dump_pair(tables.interact[size_t(j) * n + i], i, j, line);

  // Mode 1 checks every class, mode 2 only those listed under ClassesForChecking, and other values
  // check nothing. A pair is tested when either of its classes is marked.
  std::vector<bool> checked(n, fatalWhenNotInit == 1);
  if (fatalWhenNotInit == 2 && options)
    if (const DataBlock *list = options->getBlockByName("ClassesForChecking"))
      for (int i = 0; i < list->paramCount(); i++)
        if (compare_strings_nocase(param_name_text(*list, i), "bf_class") == 0 && list->getParamType(i) == DataBlock::TYPE_STRING)
          if (int c = find_class(list->getStr(i)); c >= 0)
            checked[c] = true;
  // All missing pairs are counted before the fatal error, so the message gives the total.
  int missing = 0;
  if (fatalWhenNotInit == 1 || fatalWhenNotInit == 2)
    for (int i = 0; i < n; i++)
      for (int j = i; j < n; j++)
        if ((checked[i] || checked[j]) && !inited[size_t(j) * n + i])
        {
          missing++;
          dump_pair(tables.interact[size_t(j) * n + i], i, j, line);
        }
  if (missing)
    PHYSMAT_FATAL("%d InteractProps are not inited!", missing);
}

int PhysMat::materialCount() { return int(tables.materials.size()); }
const PhysMaterial *PhysMat::getMaterials() { return tables.materials.data(); }

// The reference is writable and stays valid until the next init or release.
PhysMaterial &PhysMat::getMaterial(int id)
{
  if (id < 0 || id >= materialCount())
    PHYSMAT_FATAL("invalid phys-material: %d, count = %d", id, materialCount());
  return tables.materials[id];
}

// Null, empty and unknown names all give 0, so the result cannot tell a missing material from the
// first one.
int PhysMat::getMaterialId(const char *name)
{
  if (!name || !*name)
    return 0;
  for (const PhysMaterial &m : tables.materials)
    if (compare_strings_nocase(m.name.c_str(), name) == 0)
      return m.id < 0 ? 0 : m.id;
  return 0;
}

// Gives the same index for (a, b) and (b, a), matching the cell that init fills from the pair
// blocks. Before init there are no materials and the result is 0.
int PhysMat::pairIndex(int a, int b)
{
  if (tables.materials.empty())
    return 0;
  const int n = int(tables.classes.size());
  int ca = tables.materials[material_or_default(a)].bfClass, cb = tables.materials[material_or_default(b)].bfClass;
  return std::max(ca, cb) * n + std::min(ca, cb);
}

const InteractProps &PhysMat::getInteractProps(int a, int b) { return getInteractPropsByIndex(pairIndex(a, b)); }

const InteractProps &PhysMat::getInteractPropsByIndex(int index)
{
  // Lets callers ask for a pair before init or after release without touching the empty table.
  static const InteractProps before_init = default_record();
  if (tables.interact.empty())
    return before_init;
  // The cast turns a negative index into a huge one, so a single comparison catches both ends;
  // either falls back to record 0.
  return tables.interact[size_t(index) < tables.interact.size() ? index : 0];
}

void PhysMat::setPhysId(int id, int sdkIndex) { getMaterial(id).physId = sdkIndex; }
int PhysMat::getPhysId(int id) { return getMaterial(id).physId; }

// Returns the first match when several materials share an index, and -1 when none has it.
int PhysMat::findByPhysId(int sdkIndex)
{
  for (size_t i = 0; i < tables.materials.size(); i++)
    if (tables.materials[i].physId == sdkIndex)
      return int(i);
  return -1;
}

int PhysMat::classCount() { return int(tables.classes.size()); }
// Negative and too large indices give null. The text belongs to the class table and goes away with
// it.
const char *PhysMat::className(int c) { return size_t(c) < tables.classes.size() ? tables.classes[c].c_str() : nullptr; }
