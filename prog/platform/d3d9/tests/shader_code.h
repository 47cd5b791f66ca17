// Hand-written Direct3D 9 shader byte code: readable constructors for the published token format.
#pragma once

#include "d3d9.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

namespace sm {

// TEXTURE and ADDR share 3: the number means a texture register in pixel shaders and the address
// register in vertex shaders.
enum Reg : UINT { TEMP = 0, INPUT = 1, CONST = 2, TEXTURE = 3, ADDR = 3, RASTOUT = 4, ATTROUT = 5, TEXCRDOUT = 6,
                  CONSTINT = 7, COLOROUT = 8, SAMPLER = 10, LOOP = 15 };
enum Op : UINT { MOV = 1, ADD = 2, SUB = 3, MAD = 4, MUL = 5, RCP = 6, DP3 = 8, DP4 = 9, MIN = 10, MAX = 11,
                 SLT = 12, M4x4 = 20, LOOPOP = 27, ENDLOOP = 29, DCL = 31, REP = 38, ENDREP = 39, MOVA = 46,
                 DEFI = 48, TEXCOORD = 64, TEXKILL = 65, TEX = 66, TEXBEM = 67, TEXBEML = 68, TEXM3x3PAD = 73,
                 TEXM3x3TEX = 74, CND = 80, DEF = 81, CMP = 88,
                 DP2ADD = 90, PHASE = 0xFFFD };
// Source modifiers, which src() places in bits 24 to 27.
enum SrcMod : UINT { NEG = 1, BIAS = 2, BX2 = 4, COMP = 6, X2 = 7 };
constexpr UINT SAT = 1;
// Two bits per component, x lowest: 0xE4 is 11 10 01 00, which reads w, z, y, x.
constexpr UINT XYZW = 0xE4, XXXX = 0x00, YYYY = 0x55, ZZZZ = 0xAA, WWWW = 0xFF;
constexpr UINT COISSUE = 1u << 30;

// The register type is split, its low three bits at 28 and its high two at 11. SAMPLER (10) thus
// gives 0xA0000800 for index 0. Bit 31 marks a parameter token.
inline DWORD reg_bits(UINT type, UINT index)
{
  return 0x80000000u | ((type & 7) << 28) | (((type >> 3) & 3) << 11) | (index & 0x7FF);
}

// Mask bit 0 is x and bit 3 is w, so 0x7 writes rgb and 0x8 alpha. The shift is a signed power of
// two in four bits: 2 multiplies by 4, -1 is stored as 0xF and halves.
inline DWORD dst(UINT type, UINT index, UINT mask = 0xF, UINT resultMod = 0, int shift = 0)
{
  return reg_bits(type, index) | (mask << 16) | (resultMod << 20) | ((UINT(shift) & 0xF) << 24);
}

inline DWORD src(UINT type, UINT index, UINT swizzle = XYZW, UINT mod = 0)
{
  return reg_bits(type, index) | (swizzle << 16) | (mod << 24);
}

inline DWORD bits(float f)
{
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// Builds a token stream; from shader model 2 on, each instruction token carries its length.
class Code {
public:
  Code(DWORD version) : withLength_((version & 0xFFFF) >= 0x200) { words_.push_back(version); }

  // The length counts the parameters without the instruction token itself: a two-operand MOV is
  // 0x02000001 in model 2.
  Code &op(UINT opcode, std::initializer_list<DWORD> params, UINT flags = 0)
  {
    words_.push_back(opcode | flags | (withLength_ ? DWORD(params.size()) << 24 : 0));
    words_.insert(words_.end(), params);
    return *this;
  }
  Code &def(UINT index, float x, float y, float z, float w)
  {
    return op(DEF, {dst(CONST, index), bits(x), bits(y), bits(z), bits(w)});
  }
  Code &dclUsage(UINT usage, UINT index, DWORD reg) { return op(DCL, {0x80000000u | usage | (index << 16), reg}); }
  Code &dclSampler(UINT textureType, UINT stage)
  {
    return op(DCL, {0x80000000u | (textureType << 27), dst(SAMPLER, stage)});
  }
  // Call once, after the last instruction. The pointer refers to this object's storage, so the
  // Code must outlive its use.
  const DWORD *finish()
  {
    words_.push_back(0x0000FFFF);
    save_to_corpus();
    return words_.data();
  }

private:
  // Each byte code a test builds is a starting input for the shader fuzz target.
  void save_to_corpus() const
  {
#ifdef MVU_D3D9_SHADER_CORPUS
    std::filesystem::path dir(MVU_D3D9_SHADER_CORPUS);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The name is a hash of the words, so repeated runs overwrite the same file.
    uint64_t h = 0xcbf29ce484222325ull;
    for (DWORD w : words_)
      h = (h ^ w) * 0x100000001b3ull;
    std::ofstream out(dir / ("shader_" + std::to_string(h)), std::ios::binary);
    out.write(reinterpret_cast<const char *>(words_.data()), std::streamsize(words_.size() * sizeof(DWORD)));
#endif
  }

  bool withLength_;
  std::vector<DWORD> words_;
};

}
