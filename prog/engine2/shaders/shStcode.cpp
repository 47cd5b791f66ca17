// The state-code interpreter.
#include <3d/mvu_drv3dTex.h>
#include <debug/mvu_fatal.h>
#include <shaders/mvu_shDriver.h>
#include <shaders/mvu_shStcode.h>

#include <algorithm>
#include <math.h>
#include <string.h>
#include <vector>

// Runs state-code programs, the word lists that set shader constants, textures and render state.
// exec_stcode builds an Interpreter over the shared register file, step decodes one instruction at
// a time, and constants below 32 are gathered and sent in runs at the end. Globals come from live
// storage or a snapshot, and with an instance block the vertex constants in its range go there
// instead of to the driver. replay_stcode_textures walks a program only to bind textures.
// stcode_reserve_registers must have made room first, since register accesses aren't checked.
E3DCOLOR shader_default_fog_color;
int shader_default_fog_mode = 0;
float shader_default_fog_density = 0.f;

namespace
{
std::vector<float> regs; // slots used as floats or as 32-bit integers (through bits / set_bits)
// Texture pointers sit in a parallel array, since a pointer may not fit a 32-bit slot; the slot in
// regs just says whether there is one.
std::vector<BaseTexture *> texRegs;

// Constants 0-31 wait here and go to the driver in runs after the program.
struct ConstShadow
{
  Point4 c[32];
  uint32_t dirty = 0;
};
ConstShadow vs_shadow, ps_shadow;

struct MatrixCache
{
  Point4 v[4];
};
// Filled once and shared by later programs while their valid flags stay set, so whatever changes
// the matrices has to clear the flags.
MatrixCache lview_cache, wtm_cache;



template <class T>
T read_at(const uint8_t *p)
{
  T v;
  memcpy(&v, p, sizeof(T));
  return v;
}

bool is_zero_or_nan(float x) { return x == 0.f || x != x; }

class Interpreter
{
public:
  Interpreter(StcodeElement &elem, uint32_t *code, int count, const uint8_t *snapshot, InstanceConstBlock *inst)
    : elem(elem), code(code), count(count), snapshot(snapshot), inst(inst), drv(shader_driver())
  {
  }

  void run()
  {
    // step returns the index of the instruction's last word, so i++ lands on the next instruction.
    for (int i = 0; i < count; i++)
      i = step(i);
    upload(ps_shadow, &ShaderDriver::setPsConst);
    upload(vs_shadow, &ShaderDriver::setVsConst);
  }

private:
  StcodeElement &elem;
  uint32_t *code;
  const int count;
  // Null for live globals; otherwise captured values at the offsets bound by elem.curVariant.
  const uint8_t *snapshot;
  InstanceConstBlock *inst;
  ShaderDriver &drv;
  float *const R = regs.data();
  BaseTexture **const T = texRegs.data();

  float &real(int r) { return R[r]; }
  Point4 &vec(int r) { return *reinterpret_cast<Point4 *>(R + r); }
  uint32_t bits(int r) const
  {
    uint32_t u;
    memcpy(&u, R + r, 4);
    return u;
  }
  void set_bits(int r, uint32_t u) { memcpy(R + r, &u, 4); }

  uint8_t *block(int ofs) { return elem.vars + ofs; }

  // The bytes of global g: live, or at its snapshot offset.
  const uint8_t *global(int g)
  {
    if (!snapshot)
      return static_cast<const uint8_t *>(shader_dump.globals.data[g].value);
    int ofs = 0;
    if (const ShaderDynVariant *dv = elem.curVariant)
      for (int k = 0; k < dv->bindingCount; k++)
        if (dv->bindings[k].global == g)
        {
          ofs = dv->bindings[k].ofs;
          break;
        }
    return snapshot + ofs;
  }

  BaseTexture *global_tex(int g)
  {
    // A snapshot stores the bare texture pointer, while the live global is a ShaderTexVar around
    // it.
    return snapshot ? read_at<BaseTexture *>(global(g)) : read_at<ShaderTexVar>(global(g)).tex;
  }

  // Maps a constant to its place in the block, in 64 bits so the sum can't wrap: constant 12 with
  // base -10 is slot 2. Null when the place lies outside the block's room.
  Point4 *instance_slot(uint32_t c)
  {
    const int64_t i = int64_t(c) + inst->base;
    return i >= 0 && i < INSTANCE_CONST_ROOM ? &inst->data[i] : nullptr;
  }
  bool in_instance_range(uint32_t c) const { return inst && c >= inst->first && c < inst->end; }

  void vertex_const(int c, const Point4 &v)
  {
    if (in_instance_range(uint32_t(c)))
    {
      if (Point4 *slot = instance_slot(uint32_t(c)))
        *slot = v;
    }
    else if (c < 32)
    {
      vs_shadow.c[c] = v;
      vs_shadow.dirty |= 1u << c;
    }
    else
      drv.setVsConst(c, &v.x, 1);
  }

  void pixel_const(int c, const Point4 &v)
  {
    if (c < 32)
    {
      ps_shadow.c[c] = v;
      ps_shadow.dirty |= 1u << c;
    }
    else
      drv.setPsConst(c, &v.x, 1);
  }

  // Sends each run of adjacent dirty constants with one call and clears its bits. Dirty bits 1 to
  // 3 give first 1, end 4 and run 16 - 2 = 14. The shift is done in 64 bits because end can be 32.
  void upload(ConstShadow &s, void (ShaderDriver::*send)(int, const float *, int))
  {
    while (s.dirty)
    {
      const int first = __builtin_ctz(s.dirty);
      int end = first;
      while (end < 32 && (s.dirty >> end & 1))
        end++;
      const uint64_t run = (uint64_t(1) << end) - (uint64_t(1) << first);
      s.dirty &= ~uint32_t(run);
      (drv.*send)(first, &s.c[first].x, end - first);
    }
  }

  void set_tex_reg(int r, BaseTexture *t)
  {
    set_bits(r, t != nullptr);
    T[r] = t;
  }

  // On a miss all four columns are stored at once, so requests for the other three hit the cache.
  // The w of 1 marks the translation, 0 the axes.
  void cached_matrix(MatrixCache &cache, bool &valid, bool inverse, int dest, int column)
  {
    if (!valid)
    {
      TMatrix m;
      if (inverse)
      {
        if (shader_relem_cache_enabled)
          m = *get_shader_inv_world_view_tm();
        else
        {
          drv.getWorldViewTm(m);
          m = ::inverse(m);
        }
      }
      else if (shader_relem_cache_enabled)
        m = *get_shader_world_tm();
      else
        drv.getTm43(256, m);
      for (int k = 0; k < 4; k++)
        cache.v[k] = Point4(m.col[k].x, m.col[k].y, m.col[k].z, k == 3 ? 1.f : 0.f);
      valid = true;
    }
    vec(dest) = cache.v[column];
  }

  void globtm(int c)
  {
    Matrix44 m;
    if (shader_relem_cache_enabled)
      m = *get_shader_world_view_proj_tm();
    else
      drv.getWorldViewProjTm(m);
    // Each of the four vectors gathers element k of every matrix row, so that a shader gets one
    // output coordinate per dot product.
    Point4 rows[4];
    for (int k = 0; k < 4; k++)
      rows[k] = Point4(m.m[0][k], m.m[1][k], m.m[2][k], m.m[3][k]);
    // A matrix that starts in the instance range is cut at its end. Otherwise all four vectors
    // must lie below 32 to take the vertex_const path: a start of 28 does, while 29 goes straight
    // to the driver.
    if (in_instance_range(uint32_t(c)))
    {
      for (int k = 0; k < 4 && uint32_t(c + k) < inst->end; k++)
        if (Point4 *slot = instance_slot(uint32_t(c + k)))
          *slot = rows[k];
    }
    else if (c + 3 < 32)
      for (int k = 0; k < 4; k++)
        vertex_const(c + k, rows[k]);
    else
      drv.setVsConst(c, &rows[0].x, 4);
  }

  void call_function(uint32_t w, int i)
  {
    const int id = stcode_d(w), out = stcode_l(w), n = stcode_r(w);
    BfArgs args;
    bf_prepare_args(id, args);
    // The words after the opcode name the argument registers. The smaller of n and args.count
    // limits the reading, but step skips n words either way.
    for (int j = 0; j < args.count && j < n; j++)
      args.arg[j].value[0] = real(int(code[i + 1 + j]));
    Point4 result = {};
    evaluate(id, result, args);
    if (bf_result_kind(id) == 1)
      vec(out) = result;
    else
      real(out) = result.x;
  }

  void vpr_array(int i)
  {
    const uint32_t w = code[i];
    const int first = stcode_a(w);
    int limit = stcode_b(w);
    // A limit of 0 stands for all constants from first to the hardware's end. It is worked out
    // once and written into bits 20 to 31 of the instruction: with 256 constants and first 40 it
    // becomes 216, which later runs read directly.
    if (limit == 0)
    {
      limit = drv.desc().maxVsConsts - first;
      if (limit < 0)
        MVU_FATAL("shader '%s' arrayStartIndex is %d, but hardware support only %d VPR constants",
          elem.cls ? elem.cls->name : "", first, drv.desc().maxVsConsts);
      code[i] = (w & 0xFFFFF) | uint32_t(limit & 0xFFF) << 20;
    }
    // Checked only after the limit is patched. The array goes out once until the flag is cleared;
    // record_shader_state_block sets it to keep the array out of a block.
    if (elem.flags & SHELEM_VPR_ARRAY_SENT)
      return;
    elem.flags |= SHELEM_VPR_ARRAY_SENT;
    const Point4 *data = nullptr;
    int n = 0;
    if (snapshot)
    {
      const ShaderDynVariant *dv = elem.curVariant;
      // In a snapshot the array belongs to the last binding: a 32-bit count, then the vectors.
      const uint8_t *at = snapshot + (dv && dv->bindingCount ? dv->bindings[dv->bindingCount - 1].ofs : 0);
      n = read_at<int32_t>(at);
      data = reinterpret_cast<const Point4 *>(at + 4);
    }
    else if (elem.vprArray)
    {
      data = elem.vprArray->data;
      n = elem.vprArray->count;
    }
    n = n < limit ? n : limit;
    if (!data || n <= 0)
      return;
    if (in_instance_range(uint32_t(first)))
    {
      // The copy stops at the end of the range and of the instance block's room.
      const int64_t start = int64_t(first) + inst->base;
      int64_t room = start >= 0 && start < INSTANCE_CONST_ROOM ? INSTANCE_CONST_ROOM - start : 0;
      room = std::min<int64_t>(room, int64_t(inst->end) - first);
      // A negative start leaves room 0, so nothing is copied and index 0 merely keeps the address
      // inside data. With first 10, end 30 and 60 vectors, 20 are copied if the block has room.
      memcpy(&inst->data[start < 0 ? 0 : start], data, size_t(std::min<int64_t>(n, room)) * sizeof(Point4));
    }
    else if (first + n <= 32)
    {
      // Goes through the shadow only when the whole array fits below 32: first 8 with 6 vectors
      // marks bits 8 to 13.
      memcpy(&vs_shadow.c[first], data, size_t(n) * sizeof(Point4));
      vs_shadow.dirty |= uint32_t((uint64_t(1) << (first + n)) - (uint64_t(1) << first));
    }
    else
      drv.setVsConst(first, &data->x, n);
  }

  bool texture_size(BaseTexture *t, int &w, int &h)
  {
    if (t->restype() == RES3D_CUBETEX)
      return false;
    TextureInfo info;
    if (!static_cast<Tex *>(t)->getinfo(&info, 0))
      MVU_FATAL("Driver3d error:\n%s", drv.lastError());
    w = int16_t(info.width);
    h = int16_t(info.height);
    return true;
  }

  // Half a texel in each direction: 64 by 32 gives 1/128 and 1/64. Without a texture, or with a
  // cube one, the registers keep their old values.
  void half_inv_size(int dest, BaseTexture *t)
  {
    int w, h;
    if (t && texture_size(t, w, h))
      vec(dest) = Point4(0.5f / float(w), 0.5f / float(h), 0, 0);
  }

  void sample_consts(int dest, BaseTexture *t)
  {
    // A null texture counts as 1 by 1, but a cube texture leaves the registers as they are. A 4 by
    // 2 texture writes (0.25, 0, 0, 0), (0, 0.5, 0, 0), (0.25, 0.5, 0, 0) and (4, 2, 255, -128)
    // into 16 registers from dest on.
    int w = 1, h = 1;
    if (t && !texture_size(t, w, h))
      return;
    const float fw = float(w), fh = float(h);
    const float values[16] = {1 / fw, 0, 0, 0, 0, 1 / fh, 0, 0, 1 / fw, 1 / fh, 0, 0, fw, fh, 255.f, -128.f};
    memcpy(R + dest, values, sizeof(values));
  }

  void div_vec(int d, int l, int r, int i)
  {
    const Point4 &b = vec(r);
    const float *bc = &b.x;
    for (int k = 0; k < 4; k++)
      if (is_zero_or_nan(bc[k]))
        MVU_FATAL("divide by zero [color4[%d]] while exec shader code. stopped at operand #%d", k, i);
    const Point4 a = vec(l);
    vec(d) = Point4(a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w);
  }

  template <class F>
  void vec_op(int d, int l, int r, F f)
  {
    // Copies, since d may overlap either operand.
    const Point4 a = vec(l), b = vec(r);
    vec(d) = Point4(f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w));
  }

  void stage(ShaderDriver::StageState s, uint32_t w) { drv.setStageState(s, stcode_a(w), stcode_b(w)); }

  void atest(int ref)
  {
    if (ref == 0)
      drv.setAlphaTest(false);
    else
      drv.setAlphaTestFunc(7, ref);
  }

public:
  // Binds local textures and lightmaps only: global ones are read as null, and a null register is
  // skipped, where step would bind null. With localTexturesNull, lightmaps are all that is left to
  // bind.
  void replay(bool localTexturesNull)
  {
    for (int i = 0; i < count; i += stcode_instruction_words(code, i))
    {
      const uint32_t w = code[i];
      const int a = stcode_a(w), b = stcode_b(w);
      switch (stcode_op(w))
      {
        case SHCOD_TEXTURE:
          if (T[b])
            drv.setTex(a, T[b]);
          break;
        case SHCOD_GET_GTEX: set_tex_reg(a, nullptr); break;
        case SHCOD_GET_TEX:
          // At lightmapOfs the block holds a 16-bit lightmap number, not a texture variable.
          if (elem.variant && b == elem.variant->lightmapOfs)
            set_tex_reg(a, get_current_lightmap(read_at<int16_t>(block(b))));
          else
            set_tex_reg(a, localTexturesNull ? nullptr : stcode_block_texture(elem, b));
          break;
        case SHCOD_SAMPLE_CONSTS:
          if (T[b])
            sample_consts(a, T[b]);
          break;
        default: break;
      }
    }
  }

private:
  // Runs the instruction at i; answers the index of its last word.
  int step(int i)
  {
    const uint32_t w = code[i];
    const int op = stcode_op(w);
    const int a = stcode_a(w), b = stcode_b(w), d = stcode_d(w), l = stcode_l(w), r = stcode_r(w), v = stcode_v(w);
    switch (op)
    {
      case SHCOD_GET_GVEC: memcpy(&vec(a), global(b), 16); break;
      case SHCOD_VPR_CONST: vertex_const(a, vec(b)); break;
      case SHCOD_FSH_CONST:
        // An instance run gathers constants, so this case and those with the same test leave the
        // driver alone.
        if (!inst)
          pixel_const(a, vec(b));
        break;
      case SHCOD_CLR_REG: set_tex_reg(v, nullptr); break;
      // Copied as bits, so an integer survives. Base 8 and channel 2 read register 10.
      case SHCOD_GET_CHANNEL: set_bits(d, bits(l + r)); break;
      case SHCOD_GET_GREAL: memcpy(R + a, global(b), 4); break;
      case SHCOD_MUL_REAL: real(d) = real(l) * real(r); break;
      case SHCOD_MAKE_VEC:
      {
        // The second word holds the registers of z and w in its low and high halves. All four
        // sources are read before the first write, as d may overlap them.
        const uint32_t w2 = code[i + 1];
        const uint32_t x = bits(l), y = bits(r), z = bits(int(w2 & 0xFFFF)), q = bits(int(w2 >> 16));
        set_bits(d, x), set_bits(d + 1, y), set_bits(d + 2, z), set_bits(d + 3, q);
        return i + 1;
      }
      case SHCOD_GET_VEC:
      case SHCOD_GET_LVEC: memcpy(&vec(a), block(b), 16); break;
      // The next word is the value's bit pattern: 0x3F800000 loads 1.0.
      case SHCOD_IMM_REAL: set_bits(v, code[i + 1]); return i + 1;
      case SHCOD_GET_REAL:
      case SHCOD_GET_INT: memcpy(R + a, block(b), 4); break;
      case SHCOD_TEXTURE:
        if (!inst)
          drv.setTex(a, T[b]);
        break;
      case SHCOD_LVIEW_X:
      case SHCOD_LVIEW_Y:
      case SHCOD_LVIEW_Z:
      // The four opcodes must stay consecutive in this order, as their difference is the column.
      case SHCOD_LVIEW_POS: cached_matrix(lview_cache, shader_lview_cache_valid, true, v, op - SHCOD_LVIEW_X); break;
      case SHCOD_GET_GTEX: set_tex_reg(a, global_tex(b)); break;
      case SHCOD_FOGDENS:
        if (!inst)
          drv.setFogDensity(real(v) >= 0 ? real(v) : shader_default_fog_density);
        break;
      case SHCOD_COLORWRITE:
        if (!inst)
          drv.setWriteMask(v ? int(get_shader_color_write_mask()) : 0);
        break;
      case SHCOD_GLOBTM: globtm(v); break;
      case SHCOD_DIV_REAL:
        if (is_zero_or_nan(real(r)))
          MVU_FATAL("divide by zero [real] while exec shader code. stopped at operand #%d", i);
        real(d) = real(l) / real(r);
        break;
      case SHCOD_FOGCOLOR:
        // 0xFFFF selects the default; otherwise the low byte fills all four channels, so 0x80
        // gives 0x80808080.
        if (!inst)
          drv.setFogColor(v == 0xFFFF ? shader_default_fog_color : E3DCOLOR(uint32_t(v & 0xFF) * 0x01010101u));
        break;
      case SHCOD_FOGMODE:
        if (!inst)
          drv.setFogMode(v == 0xFFFF ? shader_default_fog_mode : v);
        break;
      case SHCOD_CULL:
        if (!inst)
          drv.setCull(v);
        break;
      case SHCOD_CALL_FUNCTION: call_function(w, i); return i + r;
      case SHCOD_SET_LVEC: memcpy(block(b), &vec(a), 16); break;
      case SHCOD_GET_TEX:
        if (elem.variant && b == elem.variant->lightmapOfs)
          set_tex_reg(a, get_current_lightmap(read_at<int16_t>(block(b))));
        else
          set_tex_reg(a, stcode_block_texture(elem, b));
        break;
      case SHCOD_ZBIAS:
        // The register is in thousandths with its sign turned: 2 becomes -0.002.
        if (!inst)
          drv.setDepthBias((0 - real(v)) / 1000.f);
        break;
      case SHCOD_SLOPEZBIAS:
        if (!inst)
          drv.setSlopeDepthBias(0 - real(v));
        break;
      case SHCOD_VPR_ARRAY: vpr_array(i); break;
      case SHCOD_WTM_X:
      case SHCOD_WTM_Y:
      case SHCOD_WTM_Z:
      case SHCOD_WTM_POS: cached_matrix(wtm_cache, shader_wtm_cache_valid, false, v, op - SHCOD_WTM_X); break;
      case SHCOD_SUB_REAL: real(d) = real(l) - real(r); break;
      case SHCOD_ADD_REAL: real(d) = real(l) + real(r); break;
      case SHCOD_SUB_VEC: vec_op(d, l, r, [](float x, float y) { return x - y; }); break;
      case SHCOD_MUL_VEC: vec_op(d, l, r, [](float x, float y) { return x * y; }); break;
      case SHCOD_IMM_VEC: memcpy(R + v, &code[i + 1], 16); return i + 4;
      case SHCOD_COLOROP: stage(ShaderDriver::COLOR_OP, w); break;
      case SHCOD_ZWRITE_IMM: drv.setZWrite(v != 0); break;
      case SHCOD_ZTEST: set_shader_z_enable(v != 0); break;
      case SHCOD_COLORARG1: stage(ShaderDriver::COLOR_ARG1, w); break;
      case SHCOD_COLORARG2: stage(ShaderDriver::COLOR_ARG2, w); break;
      case SHCOD_ALPHAOP: stage(ShaderDriver::ALPHA_OP, w); break;
      case SHCOD_ALPHAARG1: stage(ShaderDriver::ALPHA_ARG1, w); break;
      case SHCOD_ALPHAARG2: stage(ShaderDriver::ALPHA_ARG2, w); break;
      case SHCOD_STENCIL_OFF: drv.setStencil(false); break;
      case SHCOD_NOABLEND:
        if (drv.desc().caps2 & DDCAPS2_SEPARATE_ALPHA)
          drv.setSeparateAlphaBlend(false);
        break;
      case SHCOD_GET_INT_REAL: real(a) = float(read_at<int32_t>(block(b))); break;
      case SHCOD_ATEST_IMM: atest(v); break;
      case SHCOD_BLEND: drv.setBlend(a, b); break;
      case SHCOD_NOBLEND: drv.setAlphaBlend(false); break;
      case SHCOD_ATEST: atest(int(bits(v))); break;
      case SHCOD_TCPROJ: drv.setStageState(ShaderDriver::TRANSFORM_FLAGS, a, b ? 0x100 : 0); break;
      case SHCOD_ABLEND:
        if (drv.desc().caps2 & DDCAPS2_SEPARATE_ALPHA)
          drv.setAlphaBlendFunc(a, b);
        break;
      case SHCOD_STENCIL_ON:
      {
        const uint32_t w2 = code[i + 1];
        drv.setStencilFunc(d, l);
        drv.setStencilOp(r, int(w2 & 0xFFFF), int(w2 >> 16));
        return i + 1;
      }
      case SHCOD_ZWRITE: drv.setZWrite(bits(v) != 0); break;
      case SHCOD_INVERSE_REAL: real(v) = 0 - real(v); break;
      case SHCOD_INVERSE_VEC: vec_op(v, v, v, [](float x, float) { return 0 - x; }); break;
      case SHCOD_ATESTFUNC:
        // 0xFFFF leaves the function that was set before.
        if (v != 0xFFFF)
          drv.setAlphaFunc(v);
        break;
      case SHCOD_TEXTUREFACTOR: drv.setTextureFactor(E3DCOLOR(uint32_t(v))); break;
      case SHCOD_GET_GINT: memcpy(R + a, global(b), 4); break;
      case SHCOD_GET_GINT_REAL:
        if (snapshot)
          memcpy(R + a, global(b), 4); // captured already converted
        else
          real(a) = float(read_at<int32_t>(global(b)));
        break;
      case SHCOD_HALF_INV_SIZE: half_inv_size(a, T[b]); break;
      case SHCOD_SAMPLE_CONSTS: sample_consts(a, T[b]); break;
      case SHCOD_ADD_VEC: vec_op(d, l, r, [](float x, float y) { return x + y; }); break;
      case SHCOD_DIV_VEC: div_vec(d, l, r, i); break;
      default: MVU_FATAL("exec_stcode: illegal instruction %d %s (index=%d)", op, stcode_opcode_name(op), i);
    }
    return i;
  }
};
} // namespace

// Registers aren't cleared around a run, so a program starts with what the last one left, and its
// results can be read back through stcode_register.
void exec_stcode(StcodeElement &elem, uint32_t *code, int count, const uint8_t *snapshot, InstanceConstBlock *inst)
{
  Interpreter(elem, code, count, snapshot, inst).run();
}

void replay_stcode_textures(StcodeElement &elem, uint32_t *code, int count, bool localTexturesNull)
{
  Interpreter(elem, code, count, nullptr, nullptr).replay(localTexturesNull);
}

BaseTexture *stcode_block_texture(const StcodeElement &elem, int ofs)
{
  // Records count from 1. A record of 0 wraps to 4294967295 and fails the bound check, and the
  // offset comparison rejects a record that belongs to another variable.
  const uint32_t k = read_at<StcodeTexVar>(elem.vars + ofs).record - 1;
  return k < uint32_t(elem.textureCount) && elem.textures[k].ofs == ofs ? elem.textures[k].var.tex : nullptr;
}

// resize may move the storage, so it mustn't happen while an Interpreter holds pointers into it.
// Existing values are kept and new slots are zero.
void stcode_reserve_registers(int count)
{
  regs.resize(size_t(count));
  texRegs.resize(size_t(count));
}

int stcode_register_count() { return int(regs.size()); }
uint32_t stcode_register(int r)
{
  uint32_t u;
  memcpy(&u, &regs[size_t(r)], 4);
  return u;
}
float stcode_register_real(int r) { return regs[size_t(r)]; }
BaseTexture *stcode_register_tex(int r) { return texRegs[size_t(r)]; }
