/*
 * Splits Direct3D shader byte code into a list of instructions with decoded operands. parse_shader
 * checks the version token, then walks the stream one instruction at a time, taking the parameter
 * count from the token itself from version 2.0 on and from params_1x before that. Bounds are
 * checked before operands are read, and the accepted tokens are finally copied and hashed.
 */
#include "shader_bytecode.h"

#include "programs.h"

#include <cstring>

namespace d3d9gl {

namespace {

// Parameter tokens after the instruction token for shader models without a length field (1.x): a count
// of -1 marks opcodes whose count depends on the version.
int params_1x(UINT op, bool pixel, int version)
{
  switch (op) {
  case OP_NOP: case OP_PHASE: case OP_RET: case OP_ENDLOOP: case OP_ENDREP: case OP_ELSE: case OP_ENDIF:
  case OP_BREAK:
    return 0;
  case OP_MOV: case OP_RCP: case OP_RSQ: case OP_EXP: case OP_LOG: case OP_LIT: case OP_FRC: case OP_EXPP:
  case OP_LOGP: case OP_ABS: case OP_NRM: case OP_MOVA: case OP_TEXBEM: case OP_TEXBEML: case OP_TEXREG2AR:
  case OP_TEXREG2GB: case OP_TEXM3x2PAD: case OP_TEXM3x2TEX: case OP_TEXM3x3PAD: case OP_TEXM3x3TEX:
  case OP_TEXM3x3VSPEC: case OP_TEXREG2RGB: case OP_TEXDP3TEX: case OP_TEXM3x2DEPTH: case OP_TEXDP3:
  case OP_TEXM3x3: case OP_DCL:
    return 2;
  case OP_ADD: case OP_SUB: case OP_MUL: case OP_DP3: case OP_DP4: case OP_MIN: case OP_MAX: case OP_SLT:
  case OP_SGE: case OP_DST: case OP_M4x4: case OP_M4x3: case OP_M3x4: case OP_M3x3: case OP_M3x2: case OP_POW:
  case OP_CRS: case OP_TEXM3x3SPEC: case OP_BEM:
    return 3;
  case OP_MAD: case OP_LRP: case OP_CND: case OP_CMP: case OP_DP2ADD: case OP_SGN: case OP_SINCOS:
    return 4;
  case OP_DEF: return 5;
  case OP_TEXKILL: case OP_TEXDEPTH: return 1;
  // Pixel shader 1.4 gives these a destination and a source; earlier pixel versions have the
  // destination alone.
  case OP_TEXCOORD: case OP_TEX: return pixel && version >= 0x104 ? 2 : 1;
  // Opcodes not listed above, OP_DEFI among them, end up as parse_shader's "unknown opcode" error.
  default: return -1;
  }
}

// In a 1.x vertex shader the relative bit may be set with no extra token following, so the next
// token must be read as an ordinary parameter.
bool source_has_relative_token(bool pixel, int version) { return !pixel && version >= 0x200; }

// The register type is split: its low three bits sit at bit 28 and its high two at bit 11. Token
// 0x800F0800 gives type 8, register 0 and mask 0xF.
DestParam decode_dest(DWORD t)
{
  DestParam d;
  d.type = ((t >> 28) & 7) | (((t >> 11) & 3) << 3);
  d.reg = t & 0x7FF;
  d.mask = uint8_t((t >> 16) & 0xF);
  d.saturate = (t >> 20) & 1;
  d.partialPrecision = (t >> 21) & 1;
  int shift = int((t >> 24) & 0xF);
  // The field is a signed four-bit number: 1 stays 1, while 15 becomes -1 and 8 becomes -8.
  d.shift = int8_t(shift >= 8 ? shift - 16 : shift);
  return d;
}

SourceParam decode_source(DWORD t)
{
  SourceParam s;
  s.type = ((t >> 28) & 7) | (((t >> 11) & 3) << 3);
  s.reg = t & 0x7FF;
  // Two bits per component, lowest first: 0xE4 selects 0, 1, 2, 3, which is the unchanged order.
  s.swizzle = uint8_t((t >> 16) & 0xFF);
  s.modifier = uint8_t((t >> 24) & 0xF);
  s.relative = (t >> 13) & 1;
  return s;
}

}

// On failure, error is set and out may be partly filled, so use it only when the result is true.
// Instructions are appended without clearing the list first, so out should start empty.
bool parse_shader(const DWORD *code, size_t maxTokens, bool pixel, ParsedShader &out, std::string &error)
{
  if (maxTokens < 2) {
    error = "no end token";
    return false;
  }
  DWORD versionToken = code[0];
  DWORD kind = versionToken & 0xFFFF0000u;
  // The major number is in the high byte: 0x0104 is version 1.4.
  int version = int(versionToken & 0xFFFF);
  out.pixel = pixel;
  out.major = version >> 8;
  out.minor = version & 0xFF;
  if (kind != (pixel ? 0xFFFF0000u : 0xFFFE0000u)) {
    error = "wrong shader kind";
    return false;
  }
  bool known = pixel ? (version >= 0x101 && version <= 0x104) || version == 0x200
                     : version == 0x101 || version == 0x200 || version == 0x201 || version == 0x300;
  if (!known) {
    error = "unsupported shader version";
    return false;
  }
  size_t i = 1;
  while (true) {
    if (i >= maxTokens) {
      error = "no end token";
      return false;
    }
    DWORD token = code[i++];
    UINT op = token & 0xFFFF;
    if (op == OP_END)
      break;
    if (op == OP_COMMENT) {
      // The length may point past the buffer; the check at the top of the loop catches that before
      // the next read.
      i += (token >> 16) & 0x7FFF;
      continue;
    }
    if (version >= 0x200 && op != OP_PHASE && ((token >> 24) & 0xF) == 0 && op != OP_NOP && op != OP_RET &&
        op != OP_ENDLOOP && op != OP_ENDREP && op != OP_ELSE && op != OP_ENDIF && op != OP_BREAK) {
      error = "instruction without parameters";
      return false;
    }
    Instruction ins;
    ins.opcode = op;
    ins.control = (token >> 16) & 0xFF;
    ins.coissue = (token >> 30) & 1;
    ins.predicated = (token >> 28) & 1;
    int count;
    if (version >= 0x200)
      count = int((token >> 24) & 0xF);
    else
      count = params_1x(op, pixel, version);
    if (count < 0) {
      error = "unknown opcode " + std::to_string(op);
      return false;
    }
    size_t end = i + size_t(count);
    // Equality is refused too, because an end token must still follow. With 10 tokens and i at 6,
    // three parameters end at 9 and pass, while four end at 10 and fail.
    if (end >= maxTokens) {
      error = "instruction runs past the end";
      return false;
    }
    if (op == OP_PHASE) {
      out.instructions.push_back(ins);
      continue;
    }
    // The branches below read fixed offsets, so a length taken from the token must cover them: two
    // tokens for OP_DCL and OP_DEFB, five for OP_DEF and OP_DEFI.
    if ((op == OP_DCL && count < 2) || ((op == OP_DEF || op == OP_DEFI) && count < 5) || (op == OP_DEFB && count < 2)) {
      error = "short declaration";
      return false;
    }
    if (op == OP_DCL) {
      // The usage token comes before the register, unlike the constant definitions, where the
      // register is first.
      DWORD d = code[i];
      ins.usage = d & 0x1F;
      ins.usageIndex = (d >> 16) & 0xF;
      ins.textureType = (d >> 27) & 0xF;
      ins.hasDest = true;
      ins.dest = decode_dest(code[i + 1]);
    } else if (op == OP_DEF || op == OP_DEFI || op == OP_DEFB) {
      ins.hasDest = true;
      ins.dest = decode_dest(code[i]);
      if (op == OP_DEF)
        std::memcpy(ins.values, &code[i + 1], sizeof(float) * 4);
      else if (op == OP_DEFI)
        std::memcpy(ins.intValues, &code[i + 1], sizeof(int) * 4);
      else
        ins.intValues[0] = int(code[i + 1]);
    } else if (count > 0) {
      // These opcodes have only sources. Others start with a destination, so the single parameter
      // of OP_TEXKILL lands in dest and sources stays empty.
      bool hasDest = !(op == OP_IF || op == OP_IFC || op == OP_REP || op == OP_LOOP || op == OP_BREAKC ||
                       op == OP_CALL || op == OP_CALLNZ || op == OP_LABEL || op == OP_BREAKP);
      size_t p = i;
      if (hasDest) {
        ins.hasDest = true;
        ins.dest = decode_dest(code[p++]);
        if ((code[p - 1] >> 13) & 1) {
          error = "relative addressing of a destination";
          return false;
        }
      }
      while (p < end) {
        SourceParam s = decode_source(code[p++]);
        // From shader model 2 on, a token naming the address register follows; it is counted in the length.
        if (s.relative && source_has_relative_token(pixel, version) && p < end) {
          DWORD r = code[p++];
          s.relativeType = ((r >> 28) & 7) | (((r >> 11) & 3) << 3);
          s.relativeReg = r & 0x7FF;
          s.relativeComponent = uint8_t((r >> 16) & 3);
        }
        ins.sources.push_back(s);
      }
    }
    // Resuming from the computed end keeps the walk aligned however many parameters were decoded.
    i = end;
    out.instructions.push_back(std::move(ins));
  }
  // Here i is just past the end token, so the copy runs from the version token through the end
  // token. Tokens after it do not affect the hash, but comments inside the stream do.
  out.code.assign(code, code + i);
  out.hash = hash_bytes(out.code.data(), out.code.size() * sizeof(DWORD));
  return true;
}

}
