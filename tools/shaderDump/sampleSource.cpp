// A sample source and the fuzz corpus written from it.
#include <shaderDump.h>
#include <shaders/mvu_shaderDumpFile.h>

#include <filesystem>
#include <fstream>
#include <string.h>
#include <string>

// Supplies two built-in sources and writes a small corpus from them: whole dumps, a bare header, a
// cut copy and a dump with overlapping tables. write_shader_dump_corpus compiles the sources and
// derives the damaged or altered files by editing bytes, so those edits depend on the header's
// layout. overlap_shader_handle_tables works on any dump and is used here for the last file.
const char *shader_dump_sample_source()
{
  return R"(registers:i=64
global{ name:t="fog_color"; type:t="color4"; value:p4=0.5, 0.6, 0.7, 1; }
global{ name:t="light_dir"; type:t="color4"; value:p4=0, -1, 0, 0; }
global{ name:t="fade"; type:t="real"; value:r=0.25; }
global{ name:t="num_material_passes"; type:t="int"; value:i=1; }
global{ name:t="source_tex"; type:t="texture" }
vertexShader{
  name:t="vs_lit"
  asm:t="vs_1_1"; asm:t="dcl_position v0"; asm:t="dcl_texcoord v1"; asm:t="dcl_texcoord1 v2"
  asm:t="m4x4 oPos, v0, c0"; asm:t="mov oT0, v1"; asm:t="mov oT1, v2"; asm:t="mov oD0, c4"
}
pixelShader{
  name:t="ps_lit"
  asm:t="ps_2_0"; asm:t="dcl t0.xy"; asm:t="dcl t1.xy"; asm:t="dcl_2d s0"; asm:t="dcl_2d s1"
  asm:t="texld r0, t0, s0"; asm:t="texld r1, t1, s1"; asm:t="mul r0, r0, r1"; asm:t="mul r0, r0, c0"; asm:t="mov oC0, r0"
}
pixelShader{
  name:t="ps_copy"
  asm:t="ps_2_0"; asm:t="dcl t0.xy"; asm:t="dcl_2d s0"; asm:t="texld r0, t0, s0"; asm:t="mov oC0, r0"
}
class{
  name:t="simple_lit"
  var{ name:t="diffuse_tex"; type:t="texture" }
  var{ name:t="lightmap"; type:t="texture" }
  var{ name:t="spec_color"; type:t="color4"; value:p4=1, 1, 1, 1; }
  var{ name:t="spec_power"; type:t="real"; value:r=8; }
  variant{
    bind:t="diffuse_tex"; bind:t="lightmap"; bind:t="spec_color"; bind:t="spec_power"
    lightmap:t="lightmap"
    vertexSize:i=28
    channel{ u:i=0; ui:i=0; t:i=2; }
    channel{ u:i=5; ui:i=0; t:i=1; }
    channel{ u:i=5; ui:i=1; t:i=1; }
    dyn{
      pass{
        vs:t="vs_lit"; ps:t="ps_lit"
        draw{
          op:t="GLOBTM: dest vpr_const[0]"
          op:t="GET_GVEC: reg=0 var_ofs=light_dir"
          op:t="VPR_CONST: ind=4 ofs=0"
          op:t="GET_VEC: reg=4 var_ofs=spec_color"
          op:t="GET_REAL: reg=8 var_ofs=spec_power"
          op:t="MUL_REAL: dest=7 left=7 right=8"
          op:t="FSH_CONST: ind=0 ofs=4"
          op:t="GET_GVEC: reg=12 var_ofs=fog_color"
          op:t="FSH_CONST: ind=1 ofs=12"
          op:t="GET_TEX: reg=16 var_ofs=lightmap"
          op:t="TEXTURE: ind=1 ofs=16"
        }
        block{
          op:t="GET_TEX: reg=17 var_ofs=diffuse_tex"
          op:t="TEXTURE: ind=0 ofs=17"
          op:t="CULL: val=2"
          op:t="ZWRITE_IMM: val=1"
          op:t="ZTEST: val=1"
          op:t="NOBLEND: "
        }
      }
      capture{
        op:t="GET_GVEC src=light_dir target=4"
        op:t="GET_VEC src=spec_color target=0"
        op:t="GET_GVEC src=fog_color target=0"
        op:t="GET_TEX src=lightmap target=0"
      }
    }
  }
}
class{
  name:t="postfx_fade"
  classValue:i=1
  variant{
    dyn{
      pass{
        ps:t="ps_copy"
        draw{
          op:t="GET_GTEX: reg=0 var_ofs=source_tex"
          op:t="TEXTURE: ind=0 ofs=0"
          op:t="HALF_INV_SIZE: ind=4 ofs=0"
          op:t="GET_GREAL: reg=8 var_ofs=fade"
          op:t="IMM_REAL: reg=9 val=0.5000"
          op:t="CALL_FUNCTION: func=BF_FADE_VAL out=10 in=9 in=9 in=8 in=8"
          op:t="MAKE_VEC: out=12 r=10 10 10 8"
          op:t="FSH_CONST: ind=0 ofs=12"
        }
        block{
          op:t="ZTEST: val=0"
          op:t="ZWRITE_IMM: val=0"
          op:t="CULL: val=1"
          op:t="BLEND: s=5 d=6"
          op:t="FOGMODE: val=0"
        }
      }
    }
  }
}
)";
}

namespace
{
// Dynamic variants chosen by a global and a material variable, two passes, and a capture with the
// instance split's targets and the vertex-constant array.
const char *const DYNAMIC_SOURCE = R"(registers:i=32
global{ name:t="mode"; type:t="real"; value:r=0; }
global{ name:t="tint"; type:t="color4"; value:p4=1, 0, 0, 1; }
global{ name:t="env"; type:t="texture" }
class{ name:t="switched"
  var{ name:t="level"; type:t="real"; value:r=1; }
  var{ name:t="tex"; type:t="texture"; flag:b=yes; }
  var{ name:t="color"; type:t="color4"; value:p4=0.5, 0.5, 0.5, 1; }
  staticSelect{ kind:t="condition"; id:i=2; mul:i=1; }
  staticMapMode:i=1; staticMap:t="0 0 0"
  variant{ bind:t="level"; bind:t="tex"; bind:t="color"; blockSize:i=64; init{ ofs:i=8; code:i=11; } init{ ofs:i=48; code:i=59; }
    dynSelect{ kind:t="global"; var:t="mode"; bounds:t="0.5 2"; mul:i=2; }
    dynSelect{ kind:t="material"; var:t="level"; bounds:t="0.5"; mul:i=1; }
    dynMapMode:i=3; dynMap:t="0 2 4 6 0 1 65534 1"
    dyn{ pass{ draw{ op:t="GET_GVEC: reg=0 var_ofs=tint"; op:t="VPR_CONST: ind=21 ofs=0"; op:t="GET_GTEX: reg=4 var_ofs=env"; op:t="TEXTURE: ind=1 ofs=4"; }
        block{ op:t="GET_TEX: reg=5 var_ofs=tex"; op:t="TEXTURE: ind=0 ofs=5"; op:t="CULL: val=1"; } }
      capture{ op:t="GET_GVEC src=tint target=21"; op:t="GET_GTEX src=env target=0"; } }
    dyn{ pass{ draw{ op:t="GET_VEC: reg=0 var_ofs=color"; op:t="VPR_CONST: ind=22 ofs=0"; op:t="VPR_ARRAY: reg=23 count=0"; } }
      pass{ draw{ op:t="GET_REAL: reg=0 var_ofs=level"; op:t="FSH_CONST: ind=0 ofs=0"; } block{ op:t="BLEND: s=2 d=2"; } }
      capture{ op:t="GET_VEC src=color target=22"; op:t="GET_REAL src=level target=0"; op:t="VPR_ARRAY src=23 target=23"; } }
  }
}
)";
} // namespace

// Takes the dump by value, so the caller's bytes stay as they are. Only the two table offsets in
// the header change: the handle counts, the program and the old handle tables keep their bytes,
// but a reader following the header now finds program words where the -1 handles were.
std::vector<uint8_t> overlap_shader_handle_tables(std::vector<uint8_t> dump)
{
  using namespace shdump;
  Header h;
  // Too short to hold a header: handed back unchanged.
  if (dump.size() < sizeof(h))
    return dump;
  memcpy(&h, dump.data(), sizeof(h));
  // A count of 0 means no program found yet, and if it stays 0 the loop over the handle tables
  // changes nothing.
  Ref first = {0, 0};
  // Stops at the first entry with a non-zero count. An entry that would run past the end of the
  // dump is skipped instead of read, and the sums are made in size_t so that a large 32-bit offset
  // can't wrap round and pass the test.
  for (int i = 0; i < h.tables[TAB_STCODE].count && !first.count; i++)
    if (size_t(h.tables[TAB_STCODE].ofs) + sizeof(first) * size_t(i + 1) <= dump.size())
      memcpy(&first, dump.data() + h.tables[TAB_STCODE].ofs + sizeof(first) * size_t(i), sizeof(first));
  // A handle takes 4 bytes, so 2 handles moved to offset 400 need a dump of at least 408 bytes; a
  // table that doesn't fit keeps its offset. The limit is the end of the dump, not of the program,
  // so a handle table longer than the program runs on into whatever follows it.
  for (Table t : {TAB_VPROG_HANDLES, TAB_FSH_HANDLES})
    if (first.count && size_t(first.ofs) + 4 * size_t(h.tables[t].count) <= dump.size())
      h.tables[t].ofs = first.ofs;
  // The header was edited as a copy, so it has to be put back before the dump is returned.
  memcpy(dump.data(), &h, sizeof(h));
  return dump;
}

int write_shader_dump_corpus(const char *folder)
{
  // Makes missing parent folders too, and accepts a folder that is already there.
  std::filesystem::create_directories(folder);
  // This form throws when the source doesn't compile, so a broken sample ends the run before a
  // file is written.
  const std::vector<uint8_t> bytes = compile_shader_dump(shader_dump_sample_source());
  // The sample, its header alone (a valid empty dump needs its payload size) and a cut copy.
  std::vector<std::vector<uint8_t>> files = {bytes, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 128),
    std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2), compile_shader_dump(DYNAMIC_SOURCE),
    overlap_shader_handle_tables(bytes)};
  // The payload size sits in bytes 12 to 15, lowest byte first, and leaves out the first 16 bytes:
  // 128 - 16 = 112. The upper three bytes are cleared because the sample's own, larger size may
  // have used them.
  files[1][12] = 112, files[1][13] = files[1][14] = files[1][15] = 0;
  // Empties the table entries, whose offsets and counts would otherwise describe data that this
  // copy no longer has. The first 16 bytes stay, so the file is still recognised as a dump.
  for (int k = 16; k < 120; k++)
    files[1][size_t(k)] = 0;
  // Numbers the files from dump0.bin to dump4.bin and ends as the result, which main compares with
  // 0. Files of the same name from an earlier run are replaced.
  int n = 0;
  for (const std::vector<uint8_t> &f : files)
  {
    std::ofstream out(std::string(folder) + "/dump" + std::to_string(n++) + ".bin", std::ios::binary);
    out.write(reinterpret_cast<const char *>(f.data()), std::streamsize(f.size()));
  }
  return n;
}
