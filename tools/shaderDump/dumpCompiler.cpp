// The dump compiler: reads the source tree into classes, variants and programs, then lays the
// tables out in the stored format.
#include "dumpImage.h"

#include <dataBlock/mvu_dataBlock.h>
#include <shaderAsm.h>
#include <shaderDump.h>
#include <shaders/mvu_shStcodeOps.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

using namespace shdump;

namespace
{
// The loader's limits: registers and block bytes past a 16-bit number and a 16-slot run reach nothing.
constexpr int MAX_SLOTS = 0x10000 + 16;

// Turns a text data block into the bytes of a shader dump. compile_shader_dump loads the block,
// Compiler::run fills a DumpModel from it, and write_dump_image turns the model into bytes.
// Globals and shaders are numbered first, because the classes read after them refer to them by
// index. Each class goes through shaderClass and variant, whose intervals and programs land in
// tables shared by the whole model. Input refused here ends in fail, whose exception carries the
// place in the source and becomes the error text of the public functions.
[[noreturn]] void fail(const std::string &what) { throw std::runtime_error(what); }

// The position in NAMES is the type that callers compare with the VT_ constants, so its order must
// stay that of the constants. A missing type (null) is refused like an unknown one.
int type_of(const char *name, const std::string &where)
{
  static const char *const NAMES[] = {"int", "real", "color4", "texture"};
  for (int t = 0; t < 4; t++)
    if (name && strcmp(name, NAMES[t]) == 0)
      return t;
  fail(where + ": type must be int, real, color4 or texture");
}

// The stored bytes of a value of the type from the block's "value" param (textures: no texture).
std::vector<uint8_t> value_bytes(const DataBlock &b, int type)
{
  // Zero-filled first, so a texture ends up as FF FF FF FF 00 00 00 00: no id, and an empty second
  // word.
  std::vector<uint8_t> out(size_t(type == VT_COLOR4 ? 16 : type == VT_TEXTURE ? 8 : 4), 0);
  if (type == VT_INT)
  {
    const int32_t v = b.getInt("value", 0);
    memcpy(out.data(), &v, 4);
  }
  else if (type == VT_REAL)
  {
    const float v = b.getReal("value", 0.f);
    memcpy(out.data(), &v, 4);
  }
  else if (type == VT_COLOR4)
  {
    const Point4 v = b.getPoint4("value", Point4());
    memcpy(out.data(), &v, 16);
  }
  else
    memset(out.data(), 0xFF, 4); // no texture id
  return out;
}

// Numbers are separated by whitespace: "3 5 7" gives three entries. Null and empty text give an
// empty list.
std::vector<uint16_t> u16_list(const char *text)
{
  std::vector<uint16_t> out;
  std::istringstream in(text ? text : "");
  long v;
  while (in >> v)
    out.push_back(uint16_t(v));
  return out;
}

std::vector<float> float_list(const char *text)
{
  std::vector<float> out;
  std::istringstream in(text ? text : "");
  float v;
  while (in >> v)
    out.push_back(v);
  return out;
}

// The parameters of one name in order (repeated params such as "asm" or "op").
std::vector<std::string> all_strings(const DataBlock &b, const char *name)
{
  // The type is tested before getStr, so a parameter of the same name but another type is passed
  // over.
  std::vector<std::string> out;
  for (int i = 0; i < b.paramCount(); i++)
    if (b.getParamType(i) == DataBlock::TYPE_STRING && strcmp(b.getParamName(i), name) == 0)
      out.push_back(b.getStr(i));
  return out;
}

// Direct children only, in source order, which fixes the index of whatever is numbered from them.
// The pointers lead into b's tree and must not outlive it.
std::vector<const DataBlock *> children(const DataBlock &b, const char *name)
{
  std::vector<const DataBlock *> out;
  for (int i = 0; i < b.blockCount(); i++)
    if (strcmp(block_name_text(*b.getBlock(i)), name) == 0)
      out.push_back(b.getBlock(i));
  return out;
}

class Compiler
{
public:
  // Keeps a reference to root, so the block must outlive the compiler; the folder is copied.
  Compiler(const DataBlock &root, const std::string &baseFolder) : root(root), baseFolder(baseFolder) {}

  DumpModel model;

  void run()
  {
    // The bound itself is accepted, so 65552 registers pass and 65553 fail.
    model.registers = root.getInt("registers", 128);
    if (model.registers < 0 || model.registers > MAX_SLOTS)
      fail("registers must lie in 0.." + std::to_string(MAX_SLOTS));
    for (const DataBlock *g : children(root, "global"))
      global(*g);
    for (const std::string &n : all_strings(root, "name"))
      model.names.insert(n);
    shaders("vertexShader", model.vprogs, vshNames);
    shaders("pixelShader", model.fshs, pshNames);
    // Must be entry 0, added before any class is read, because program() answers 0 for a block
    // without statements.
    model.programs.push_back({}); // the empty program of passes without code
    for (const DataBlock *c : children(root, "class"))
      shaderClass(*c);
    // Classes can be moved freely at this point: variants and dyns are numbered inside their own
    // class, and intervals, programs and shaders are indexed in the model. Sorting also puts equal
    // names side by side, so one pass over neighbours finds duplicates.
    std::sort(model.classes.begin(), model.classes.end(), [](const ClassDef &a, const ClassDef &b) { return a.name < b.name; });
    for (size_t i = 1; i < model.classes.size(); i++)
      if (model.classes[i].name == model.classes[i - 1].name)
        fail("class '" + model.classes[i].name + "' is defined twice");
  }

private:
  const DataBlock &root;
  std::string baseFolder;
  // Each maps a name to its index in the matching model table. Vertex and pixel shaders have
  // separate maps, so one of each kind may share a name.
  std::map<std::string, int> globalIndex, vshNames, pshNames;

  void global(const DataBlock &b)
  {
    const std::string name = b.getStr("name", "");
    if (name.empty() || globalIndex.count(name))
      fail("global '" + name + "': needs a name of its own");
    const int type = type_of(b.getStr("type", nullptr), "global '" + name + "'");
    // Taken before the push, so the size is the index the new entry is about to get.
    globalIndex[name] = int(model.globals.size());
    model.globals.push_back({name, type, value_bytes(b, type)});
    model.names.insert(name);
  }

  // Text from the file comes first and the "asm" lines follow, so the version line must open the
  // file when there is one, and otherwise be the first "asm" line. Line numbers in assembler
  // errors count through this joined text.
  std::string listing(const DataBlock &b, const std::string &where)
  {
    std::string text;
    if (const char *file = b.getStr("file", nullptr))
    {
      std::ifstream in(baseFolder.empty() ? std::string(file) : baseFolder + "/" + file);
      if (!in)
        fail(where + ": cannot read " + file);
      std::ostringstream all;
      all << in.rdbuf();
      text = all.str();
    }
    for (const std::string &line : all_strings(b, "asm"))
      text += line + "\n";
    return text;
  }

  // Fills one shader table and its name map together; the index stored in names is valid only for
  // the out passed with it.
  void shaders(const char *kind, std::vector<std::vector<uint32_t>> &out, std::map<std::string, int> &names)
  {
    for (const DataBlock *b : children(root, kind))
    {
      const std::string name = b->getStr("name", "");
      const std::string where = std::string(kind) + " '" + name + "'";
      if (name.empty() || names.count(name))
        fail(where + ": needs a name of its own");
      std::vector<uint32_t> words;
      std::string error;
      if (!assemble_shader(listing(*b, where), words, error))
        fail(where + ": " + error);
      names[name] = int(out.size());
      out.push_back(words);
    }
  }

  // A pass that leaves the key out gets 0xFFFF, meaning no shader. A name that is given but not
  // found is an error, so a misspelling cannot turn into a pass without a shader.
  static int shader_ref(const DataBlock &pass, const char *key, const std::map<std::string, int> &names)
  {
    const char *name = pass.getStr(key, nullptr);
    if (!name)
      return 0xFFFF;
    auto it = names.find(name);
    if (it == names.end())
      fail(std::string("pass: no shader '") + name + "'");
    return it->second;
  }

  // Answers the index of the interval in the model, reusing an equal one that any class added
  // earlier, so selections that test the same thing share one entry.
  int interval(const DataBlock &b, const std::string &where)
  {
    static const char *const KINDS[] = {"condition", "material", "global"};
    IntervalDef def;
    def.kind = -1;
    const char *kind = b.getStr("kind", "");
    for (int k = 0; k < 3; k++)
      if (strcmp(kind, KINDS[k]) == 0)
        def.kind = k;
    if (def.kind < 0)
      fail(where + ": kind must be condition, material or global");
    def.conditionId = b.getInt("id", 0);
    // A condition (kind 0) is identified by its id and carries no variable name; the other two
    // kinds must have one, which also enters the model's name set.
    def.var = def.kind ? b.getStr("var", "") : "";
    if (def.kind && def.var.empty())
      fail(where + ": needs var");
    if (def.kind)
      model.names.insert(def.var);
    def.bounds = float_list(b.getStr("bounds", ""));
    if (def.bounds.size() > 255)
      fail(where + ": too many bounds");
    auto it = std::find(model.intervals.begin(), model.intervals.end(), def);
    if (it != model.intervals.end())
      return int(it - model.intervals.begin());
    model.intervals.push_back(def);
    return int(model.intervals.size()) - 1;
  }

  // Each entry pairs a shared interval index with its multiplier, which is 1 when not given.
  std::vector<SelectEntry> selection(const DataBlock &b, const char *name, const std::string &where)
  {
    std::vector<SelectEntry> out;
    for (const DataBlock *s : children(b, name))
      out.push_back({uint16_t(interval(*s, where)), uint16_t(s->getInt("mul", 1))});
    return out;
  }

  // Vars are read before variants because bind_vars looks up each bound name among them. The class
  // is built locally and appended when complete.
  void shaderClass(const DataBlock &b)
  {
    ClassDef c;
    c.name = b.getStr("name", "");
    if (c.name.empty())
      fail("class without a name");
    const std::string where = "class '" + c.name + "'";
    c.classValue = int16_t(b.getInt("classValue", 0));
    c.staticMapMode = b.getInt("staticMapMode", 0);
    c.staticMap = u16_list(b.getStr("staticMap", ""));
    c.staticSelect = selection(b, "staticSelect", where);
    for (const DataBlock *v : children(b, "var"))
    {
      StaticVarDef var;
      var.name = v->getStr("name", "");
      if (var.name.empty())
        fail(where + ": var without a name");
      var.type = type_of(v->getStr("type", nullptr), where + " var '" + var.name + "'");
      var.flag = v->getBool("flag", false) ? 1 : 0;
      var.defaultValue = value_bytes(*v, var.type);
      // Globals keep the full length from value_bytes, while a class var's default takes the
      // length stored for its type.
      var.defaultValue.resize(size_t(stored_default_size(var.type)));
      model.names.insert(var.name);
      c.vars.push_back(var);
    }
    int n = 0;
    for (const DataBlock *v : children(b, "variant"))
      variant(*v, c, where + " variant " + std::to_string(n++));
    model.classes.push_back(c);
  }

  // Context for the lookups: globals come from the compiler, block variables from the variant
  // being read.
  struct Symbols
  {
    Compiler *compiler;
    const std::map<std::string, int> *block;
  };

  // The lambdas capture nothing and reach their data through the context pointer. The result holds
  // the address of s, so s must live as long as the result is used. An unknown name gives -1.
  StcodeSymbols symbols(Symbols &s)
  {
    return {[](void *ctx, const std::string &name) {
              const Symbols &sym = *static_cast<Symbols *>(ctx);
              auto it = sym.compiler->globalIndex.find(name);
              return it == sym.compiler->globalIndex.end() ? -1 : it->second;
            },
      [](void *ctx, const std::string &name) {
        const Symbols &sym = *static_cast<Symbols *>(ctx);
        auto it = sym.block->find(name);
        return it == sym.block->end() ? -1 : it->second;
      },
      &s};
  }

  // A null block gives no words, just like a block without "op" lines. All statements append to
  // one vector, in source order.
  std::vector<uint32_t> statements(const DataBlock *b, const StcodeSymbols &sym, const std::string &where)
  {
    std::vector<uint32_t> words;
    if (!b)
      return words;
    for (const std::string &line : all_strings(*b, "op"))
    {
      std::string error;
      if (!assemble_stcode_statement(line, sym, words, error))
        fail(where + ": " + error);
    }
    return words;
  }

  // Assembles one draw or block program, checks its operands and answers its index in the model.
  // The check uses the variant's bindings, init pairs, block size and lightmap offset, so
  // variant() must have filled those before. Programs are appended without looking for an equal
  // one.
  int program(const DataBlock *b, const StcodeSymbols &sym, const ClassDef &c, const VariantDef &v, const std::string &where)
  {
    std::vector<uint32_t> words = statements(b, sym, where);
    if (words.empty())
      return 0;
    // Texture variables: bound texture statics and what the init code makes textures.
    std::vector<int> textures;
    // The lightmap's offset goes into the limits as a field of its own and is kept out of this
    // list. With no lightmap it is -1, which equals no binding's offset, so every bound texture is
    // listed.
    for (const StaticVarBinding &b : v.bindings)
      if (c.vars[b.var].type == VT_TEXTURE && b.ofs != v.lightmapOfs)
        textures.push_back(b.ofs);
    for (const InitPair &pair : v.init)
      if (stcode_op(pair.code) == SHCOD_TEXTURE && pair.ofs != v.lightmapOfs)
        textures.push_back(pair.ofs);
    std::vector<uint8_t> globalTypes;
    for (const GlobalDef &g : model.globals)
      globalTypes.push_back(uint8_t(g.type));
    // The limits point into globalTypes and textures, so both vectors must stay unchanged until
    // the check is done.
    const StcodeLimits limits = {model.registers, int(model.globals.size()), globalTypes.data(), v.blockSize, v.lightmapOfs,
      textures.data(), int(textures.size())};
    const int bad = stcode_find_bad_operand(words.data(), int(words.size()), limits);
    // The answer is the word index of the offending instruction, or negative when there is none;
    // the program is stored only after passing.
    if (bad >= 0)
      fail(where + ": instruction at word " + std::to_string(bad) + " (" + stcode_opcode_name(stcode_op(words[size_t(bad)])) +
           ") reaches outside the registers, globals or variable block");
    model.programs.push_back(words);
    return int(model.programs.size()) - 1;
  }

  // Capture statements "NAME src=<variable or number> target=<n>"; each global read gets its snapshot binding.
  // Reads stay inside the block, textures globals are captured as their pointer and the array comes last,
  // as the loader requires.
  void capture(const DataBlock *b, const StcodeSymbols &sym, const VariantDef &v, DynDef &dyn, const std::string &where)
  {
    if (!b)
      return;
    // Running byte offset in the snapshot. A vector, a real and a texture global captured in this
    // order lie at 0, 16 and 20. Block reads advance it as well, though they get no binding.
    int snapshot = 0;
    for (const std::string &line : all_strings(*b, "op"))
    {
      std::istringstream in(line);
      std::string name, src, target;
      in >> name >> src >> target;
      if (!name.empty() && name.back() == ':')
        name.pop_back();
      int op = -1;
      for (int k = 0; k < SHCOD_OPCODE_COUNT; k++)
        if (name == stcode_opcode_name(k))
          op = k;
      const int size = capture_size(op);
      // An unknown name leaves op at -1, for which capture_size also answers -1. This must come
      // before stcode_op_info below, which is then asked only about capture opcodes.
      if (size < 0 || src.rfind("src=", 0) != 0)
        fail(where + ": '" + line + "' is not a capture statement");
      src = src.substr(4);
      const int t = target.rfind("target=", 0) == 0 ? atoi(target.c_str() + 7) : 0;
      const StcodeRole role = op == SHCOD_VPR_ARRAY ? STR_VALUE : stcode_op_info(op).role[1];
      char *end = nullptr;
      // Base 0 accepts decimal, 0x hex and octal with a leading 0. Only text consumed to its end
      // counts as a number; anything else is looked up as a global or block variable, depending on
      // the opcode's role.
      int s = int(strtol(src.c_str(), &end, 0));
      if (end == src.c_str() || *end)
        s = role == STR_GLOBAL || role == STR_GLOBALTEX ? sym.global(sym.context, src) : sym.block(sym.context, src);
      // Also catches the -1 of a failed lookup. Both operands must lie in 0..4095.
      if (s < 0 || s > 0xFFF || t < 0 || t > 0xFFF)
        fail(where + ": '" + line + "': unknown variable or value out of range");
      const bool global = role == STR_GLOBAL || role == STR_GLOBALTEX;
      // In a block of 20 bytes a vector at 8 would end at 24 and is refused, while a real at 16
      // ends exactly at 20 and passes.
      if (!global && op != SHCOD_VPR_ARRAY && s + (size == 16 ? 16 : 4) > v.blockSize)
        fail(where + ": '" + line + "' reads past the variable block");
      if (global && s >= int(model.globals.size()))
        fail(where + ": '" + line + "': no such global");
      // Refuses both mismatches: a texture global read by another opcode, and GET_GTEX on a global
      // that is no texture.
      if (global && (model.globals[size_t(s)].type == VT_TEXTURE) != (op == SHCOD_GET_GTEX))
        fail(where + ": '" + line + "': texture globals are captured with GET_GTEX, and only they");
      // A binding with global -1 marks the array. Nothing can follow it, because the offset grows
      // by only 4 for the array, the size of its count and not of its elements. Testing before the
      // push refuses block reads too.
      if (!dyn.bindings.empty() && dyn.bindings.back().global == -1)
        fail(where + ": '" + line + "' follows VPR_ARRAY, which comes last");
      dyn.capture.push_back(stcode_ab(op, s, t));
      if (role == STR_GLOBAL || role == STR_GLOBALTEX)
        dyn.bindings.push_back({s, snapshot});
      else if (op == SHCOD_VPR_ARRAY)
        dyn.bindings.push_back({-1, snapshot});
      snapshot += size;
    }
  }

  // Draw programs of a variant that captures read its globals and the array from the snapshot.
  void snapshot_reads(const DynDef &dyn, const std::string &where)
  {
    // Without a capture there is no snapshot to be complete, so the draw programs may read any
    // global.
    if (dyn.capture.empty())
      return;
    for (const PassDef &pass : dyn.pass)
    {
      // program() never answers a negative index, so this skips a pass the variant did not fill.
      if (pass.draw < 0)
        continue;
      const std::vector<uint32_t> &code = model.programs[size_t(pass.draw)];
      // Instructions differ in length; stepping by single words would take operand data for
      // opcodes.
      for (size_t i = 0; i < code.size(); i += size_t(stcode_instruction_words(code.data(), int(i))))
      {
        const int op = stcode_op(code[i]);
        const StcodeRole role = op == SHCOD_VPR_ARRAY ? STR_VALUE : stcode_op_info(op).role[1];
        // With a snapshot every global is read from it: one the capture misses would read its first bytes.
        if ((role == STR_GLOBAL || role == STR_GLOBALTEX) &&
            std::none_of(dyn.bindings.begin(), dyn.bindings.end(), [&](const GlobalVarBinding &b) { return b.global == stcode_b(code[i]); }))
          fail(where + ": the draw program reads " + (op == SHCOD_GET_GTEX ? "texture global " : "global ") +
               model.globals[size_t(stcode_b(code[i]))].name + ", which the capture does not take");
        if (op == SHCOD_VPR_ARRAY && (dyn.bindings.empty() || dyn.bindings.back().global != -1))
          fail(where + ": the draw program sends the array, which the capture does not take last");
      }
    }
  }

  // Bytes one capture opcode appends to the snapshot (the array: its count first); -1 for others.
  static int capture_size(int op)
  {
    switch (op)
    {
      case SHCOD_GET_GVEC:
      case SHCOD_GET_VEC:
      case SHCOD_GET_LVEC: return 16;
      // The pointer size of the build that runs the compiler, so offsets after a texture global
      // differ between 32-bit and 64-bit builds.
      case SHCOD_GET_GTEX: return int(sizeof(void *));
      case SHCOD_VPR_ARRAY: return 4;
      case SHCOD_GET_GREAL:
      case SHCOD_GET_REAL:
      case SHCOD_GET_TEX:
      case SHCOD_GET_INT_REAL:
      case SHCOD_GET_INT:
      case SHCOD_GET_GINT:
      case SHCOD_GET_GINT_REAL:
      case SHCOD_GET_LREAL: return 4;
      default: return -1;
    }
  }

  // Block offsets: ints and reals 4 bytes, colours 16, textures 8 (their id and a word for the
  // texture) on an 8-byte boundary.
  void bind_vars(const DataBlock &b, ClassDef &c, VariantDef &v, std::map<std::string, int> &offsets, const std::string &where)
  {
    int ofs = 0;
    for (const std::string &name : all_strings(b, "bind"))
    {
      int index = -1;
      for (size_t k = 0; k < c.vars.size(); k++)
        if (c.vars[k].name == name)
          index = int(k);
      if (index < 0 || offsets.count(name))
        fail(where + ": bind '" + name + "' is not a class var or is bound twice");
      const int type = c.vars[size_t(index)].type;
      const int size = type == VT_TEXTURE ? STCODE_TEXVAR_SIZE : type == VT_COLOR4 ? 16 : 4;
      // An int followed by a texture gives offsets 0 and 8: (4 + 7) & ~7 is 8, and a multiple of 8
      // stays as it is. A colour bound next starts at 16 and the block ends at 32.
      if (type == VT_TEXTURE)
        ofs = (ofs + 7) & ~7;
      offsets[name] = ofs;
      v.bindings.push_back({uint16_t(index), uint16_t(ofs)});
      ofs += size;
    }
    // Source order has already decided the offsets; the sort by class var index changes only the
    // order of the bindings.
    std::sort(v.bindings.begin(), v.bindings.end(), [](const StaticVarBinding &a, const StaticVarBinding &b) { return a.var < b.var; });
    // A given blockSize can only enlarge the block: with 32 bytes bound, 16 still gives 32 and 48
    // gives 48. The extra bytes leave room for init pairs and for reads by plain number.
    v.blockSize = std::max(ofs, b.getInt("blockSize", 0));
    if (v.blockSize > MAX_SLOTS)
      fail(where + ": the variable block is larger than 16-bit offsets reach");
    const char *lightmap = b.getStr("lightmap", nullptr);
    v.lightmapOfs = -1;
    if (lightmap)
    {
      auto it = offsets.find(lightmap);
      if (it == offsets.end())
        fail(where + ": lightmap '" + lightmap + "' is not bound");
      v.lightmapOfs = it->second;
    }
  }

  // The order matters: bind_vars sets the offsets, block size and lightmap that the init checks
  // and programs use, and the init pairs must be in v before the first program() call, which takes
  // texture offsets from them.
  void variant(const DataBlock &b, ClassDef &c, const std::string &where)
  {
    VariantDef v;
    std::map<std::string, int> offsets;
    bind_vars(b, c, v, offsets, where);
    v.flags = b.getInt("flags", 0);
    v.vertexSize = b.getInt("vertexSize", 0);
    v.dynMapMode = b.getInt("dynMapMode", 0);
    v.dynMap = u16_list(b.getStr("dynMap", ""));
    v.dynSelect = selection(b, "dynSelect", where);
    for (const DataBlock *ch : children(b, "channel"))
      v.channels.push_back({ch->getInt("u", 0), ch->getInt("ui", 0), ch->getInt("t", 0), ch->getInt("vbu", 0),
        ch->getInt("vbui", 0), ch->getInt("mod", 0)});
    for (const DataBlock *in : children(b, "init"))
    {
      const InitPair pair = {in->getInt("ofs", 0), uint32_t(in->getInt("code", 0))};
      const int op = stcode_op(pair.code);
      // Textures write their two words and the codes from SHCOD_DIFFUSE to SHCOD_AMBIENT write 16
      // bytes. Size 0 stands for the other codes, which the range check leaves out.
      const int size = op == SHCOD_TEXTURE ? STCODE_TEXVAR_SIZE : op >= SHCOD_DIFFUSE && op <= SHCOD_AMBIENT ? 16 : 0;
      // Widened to 64 bits first, since an offset near the int limit plus 16 would overflow.
      if (size && (pair.ofs < 0 || int64_t(pair.ofs) + size > v.blockSize))
        fail(where + ": init pair at " + std::to_string(pair.ofs) + " writes past the variable block");
      v.init.push_back(pair);
    }
    Symbols s{this, &offsets};
    const StcodeSymbols sym = symbols(s);
    // All variants of a class share one dyn list and own a run of it: two dyns for the first
    // variant and three for the second give start and count 0, 2 and 2, 3.
    v.firstDyn = int(c.dyns.size());
    int n = 0;
    for (const DataBlock *d : children(b, "dyn"))
    {
      const std::string dwhere = where + " dyn " + std::to_string(n++);
      DynDef dyn;
      int p = 0;
      for (const DataBlock *pass : children(*d, "pass"))
      {
        // Tested before the write below, as the loop fills no more than two pass slots.
        if (p == 2)
          fail(dwhere + ": at most two passes");
        const std::string pwhere = dwhere + " pass " + std::to_string(p);
        // Braced initializers are evaluated left to right, so the draw program is stored before
        // the block program of the same pass.
        dyn.pass[p++] = PassDef{shader_ref(*pass, "vs", vshNames), shader_ref(*pass, "ps", pshNames),
          program(pass->getBlockByName("draw"), sym, c, v, pwhere + " draw"), program(pass->getBlockByName("block"), sym, c, v, pwhere + " block")};
      }
      capture(d->getBlockByName("capture"), sym, v, dyn, dwhere + " capture");
      // Needs both the finished capture and the passes' program indices, so it comes after both.
      snapshot_reads(dyn, dwhere);
      c.dyns.push_back(dyn);
    }
    v.dynCount = int(c.dyns.size()) - v.firstDyn;
    c.variants.push_back(v);
  }
};
} // namespace

// On failure bytes stays empty, because it is assigned only from a finished image, and error holds
// the message; on success error is left as it was. Only std::runtime_error is turned into false;
// other exceptions reach the caller.
bool compile_shader_dump(std::string_view source, const std::string &baseFolder, std::vector<uint8_t> &bytes, std::string &error)
{
  bytes.clear();
  try
  {
    DataBlock root;
    if (!root.loadTextCopy(source.data(), int(source.size()), "shader dump source"))
      fail("the source does not read as a data block");
    Compiler compiler(root, baseFolder);
    compiler.run();
    bytes = write_dump_image(compiler.model);
    return true;
  }
  catch (const std::runtime_error &e)
  {
    error = e.what();
    return false;
  }
}

std::vector<uint8_t> compile_shader_dump(std::string_view source)
{
  std::vector<uint8_t> bytes;
  std::string error;
  // With an empty folder, "file" parameters are opened exactly as written.
  if (!compile_shader_dump(source, "", bytes, error))
    throw std::runtime_error(error);
  return bytes;
}
