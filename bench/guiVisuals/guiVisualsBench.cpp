// Frames of the standard visuals against Dear ImGui's OpenGL 3 renderer on the same headless device:
// a 10 KB text with a colour tag every few words, laid out again and drawn every frame (ImGui wraps
// the same words without tags), and 1,000 pictures of one 16-picture atlas, upright and turned
// (ImGui draws the same quads of its font texture). Each frame ends with glFinish so that both pay
// for their drawing.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <guiBase/mvu_guiPictures.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <guiBase/mvu_stdGuiVisuals.h>
#include <guiLua/mvu_eventSys.h>
#include <testing/mvu_demoShaders.h>

#include <guiBenchFont.h>
#include <fairRounds.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <imgui/imgui.h>
#include <imgui/backends/imgui_impl_opengl3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// Builds the same words and the same grid of pictures twice, once as standard visuals and once as
// ImGui draw-list calls, and times the drawing of each. Each benchmark opens the device, prepares
// its content outside the timed loop, then passes a lambda to frame or imgui_frame, which put the
// renderer's begin and end calls around it. The device is shared and stays open, while the GUI
// renderer and the ImGui context are set up and closed within one run. Sizes, positions and angles
// must stay equal on both sides, or the paired times stop being comparable.
const char *const FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int FONT_PIXELS = 14, PICTURES = 1000, TEXT_BYTES = 10 * 1024;
constexpr float TEXT_WIDTH = 600;

// These strings must match the registered names, including the /0 or /1 that Arg appends, so
// renaming a benchmark or changing its arguments needs the same edit here.
const bool pairs = fair_compare("BM_TextVisualFrame", "BM_ImGuiWrappedTextFrame") &&
  fair_compare("BM_PictureVisualsFrame/0", "BM_ImGuiImagesFrame/0") &&
  fair_compare("BM_PictureVisualsFrame/1", "BM_ImGuiImagesFrame/1");

// Benchmark argument 1 turns picture i by i degrees.
float picture_angle(const benchmark::State &state, int i) { return state.range(0) ? float(i % 360) : 0.f; }

// Words of 2 to 9 letters; every seventh starts a colour and every eleventh ends one.
std::string marked_text()
{
  std::string t;
  // The fixed seed makes every call return the same text, so the tagged and the stripped version
  // hold the same words.
  uint32_t seed = 12345;
  for (int word = 0; t.size() < TEXT_BYTES; word++)
  {
    seed = seed * 1664525u + 1013904223u;
    if (word % 7 == 0)
    {
      // seed >> 8 leaves 24 bits, so the number has six digits at most and the tag takes 15
      // characters plus the terminator.
      char tag[20];
      snprintf(tag, sizeof(tag), "<color=#%06X>", seed >> 8);
      t += tag;
    }
    // The top four bits pick the length: 11 gives 2 + 11 % 8 = 5 letters. The largest shift is 8 *
    // 3 = 24, still below the width of seed.
    for (uint32_t n = 2 + (seed >> 28) % 8, i = 0; i < n; i++)
      t += char('a' + (seed >> (i * 3)) % 26);
    // Ends are rarer than starts, so unclosed colours pile up: by word 76 there are 11 starts and
    // 7 ends.
    if (word % 11 == 0)
      t += "</color>";
    t += word % 40 == 39 ? '\n' : ' ';
  }
  return t;
}

// On a '<', find moves i to the closing '>' and the loop's own i++ steps past it. Every '<' must
// have a '>' after it, which marked_text guarantees.
std::string without_tags(const std::string &t)
{
  std::string plain;
  for (size_t i = 0; i < t.size(); i++)
    if (t[i] == '<')
      i = t.find('>', i);
    else
      plain += t[i];
  return plain;
}

// The static keeps the first result, failure included, so the device is opened at most once.
bool open_device()
{
  static bool open = open_demo_shader_device("bench_guiVisuals");
  return open;
}

template <class F>
void frame(F &&draw)
{
  Driver3d::beginscene();
  StdGuiRender::start_render(0, 0);
  draw();
  StdGuiRender::end_render();
  Driver3d::endscene();
  glFinish();
}

void BM_TextVisualFrame(benchmark::State &state)
{
  if (!open_device())
    return state.SkipWithError("no device");
  StdGuiRender::init();
  if (!load_gui_bench_font(FACE, FONT_PIXELS))
    return state.SkipWithError("no font");
  StdGuiTextVisual text(marked_text().c_str(), E3DCOLOR(0xFFFFFFFFu));
  text.alignX = GUI_TEXT_LEFT;
  text.alignY = GUI_TEXT_TOP;
  text.rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  text.rect.xSize.pixels = TEXT_WIDTH;
  text.rect.ySize.pixels = 2000;
  text.recalcRect(nullptr, nullptr);
  Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
  for (auto _ : state)
    frame([&] {
      // Clearing the flag forces a new layout in this frame, to match ImGui, which wraps the
      // string again on every AddText.
      text.layoutValid = false;
      text.render(render);
    });
  state.counters["runs"] = double(text.runs.size());
  StdGuiRender::close_renderer();
  StdGuiRender::close_fonts();
}
BENCHMARK(BM_TextVisualFrame)->Unit(benchmark::kMillisecond);

// Sixteen 64 x 64 pictures of one 256 x 256 texture.
bool make_atlas(BaseTexture *&tex, TextureId &id)
{
  std::filesystem::create_directories("bench");
  std::ofstream atlas("bench/atlas.blk");
  atlas << "tex{ name:t=\"atlas.dds\"; wd:r=256; ht:r=256\n";
  // Picture 6 gets column 6 % 4 = 2 and row 6 / 4 = 1, so left is 128 and top is 64.
  for (int i = 0; i < 16; i++)
    atlas << "  pic{ name:t=\"p" << i << "\"; left:r=" << (i % 4) * 64 << "; top:r=" << (i / 4) * 64 << "; wd:r=64; ht:r=64; }\n";
  atlas << "}\n";
  // Closing flushes the stream, so the description is complete on disk before anything later reads
  // it.
  atlas.close();
  tex = Driver3d::create_tex(nullptr, 256, 256, 0, 1, "bench/atlas.dds");
  if (!tex)
    return false;
  id = texmgr_add_texture("bench/atlas.dds", tex);
  return true;
}

void BM_PictureVisualsFrame(benchmark::State &state)
{
  if (!open_device())
    return state.SkipWithError("no device");
  StdGuiRender::init();
  BaseTexture *tex = nullptr;
  TextureId id = BAD_TEXTUREID;
  if (!make_atlas(tex, id))
    return state.SkipWithError("no atlas texture");
  std::vector<std::unique_ptr<StdGuiPictureVisual>> pictures;
  for (int i = 0; i < PICTURES; i++)
  {
    auto p = std::make_unique<StdGuiPictureVisual>();
    p->setPicture(("bench/atlas#p" + std::to_string(i % 16)).c_str());
    p->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
    // Cells of 25 pixels hold pictures of 24, leaving a gap of one: picture 999 lands in column
    // 39, row 24, at (975, 600).
    p->rect.xOffset.pixels = float(i % 40) * 25;
    p->rect.yOffset.pixels = float(i / 40) * 25;
    p->rect.xSize.pixels = p->rect.ySize.pixels = 24;
    p->setAngle(picture_angle(state, i));
    p->recalcRect(nullptr, nullptr);
    pictures.push_back(std::move(p));
  }
  Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
  // The counter is not reset here, so the loop's share is the difference from this value.
  const int batches0 = StdGuiRender::get_drawn_batch_count();
  for (auto _ : state)
    frame([&] {
      for (auto &p : pictures)
        p->render(render);
    });
  state.counters["batches"] = double(StdGuiRender::get_drawn_batch_count() - batches0) / double(state.iterations());
  pictures.clear();
  close_gui_pictures();
  texmgr_evict(id);
  tex->destroy();
  StdGuiRender::close_renderer();
}
BENCHMARK(BM_PictureVisualsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An ImGui context on the device with the bench face; null when it cannot start.
ImFont *start_imgui()
{
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  ImGui::CreateContext();
  ImGuiIO &io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(w), float(h));
  // A null name stops ImGui from reading or writing its settings file, which would add disk work
  // and carry state between runs.
  io.IniFilename = nullptr;
  ImFont *font = io.Fonts->AddFontFromFileTTF(FACE, float(FONT_PIXELS));
  if (!font || !ImGui_ImplOpenGL3_Init("#version 330"))
  {
    ImGui::DestroyContext();
    return nullptr;
  }
  return font;
}

template <class F>
void imgui_frame(F &&draw)
{
  // No platform backend runs here, so the time step, like the display size in start_imgui, has to
  // be filled in by hand.
  ImGui::GetIO().DeltaTime = 1.f / 60;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  draw(ImGui::GetBackgroundDrawList());
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glFinish();
}

void stop_imgui()
{
  // The backend keeps its data through the current context, so it must shut down before the
  // context is destroyed.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
}

void BM_ImGuiWrappedTextFrame(benchmark::State &state)
{
  if (!open_device())
    return state.SkipWithError("no device");
  ImFont *font = start_imgui();
  if (!font)
    return state.SkipWithError("ImGui cannot start");
  const std::string plain = without_tags(marked_text());
  for (auto _ : state)
    imgui_frame([&](ImDrawList *draw) {
      draw->AddText(font, float(FONT_PIXELS), ImVec2(0, 0), IM_COL32_WHITE, plain.data(), plain.data() + plain.size(),
        TEXT_WIDTH);
    });
  stop_imgui();
}
BENCHMARK(BM_ImGuiWrappedTextFrame)->Unit(benchmark::kMillisecond);

void BM_ImGuiImagesFrame(benchmark::State &state)
{
  if (!open_device())
    return state.SkipWithError("no device");
  if (!start_imgui())
    return state.SkipWithError("ImGui cannot start");
  const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
  for (auto _ : state)
    imgui_frame([&](ImDrawList *draw) {
      for (int i = 0; i < PICTURES; i++)
      {
        // Here x and y are the centre, not the corner. Picture 41 has its centre at (37, 37) and,
        // unturned, spans 25 to 49, the same square the visual gets from offset 25 and size 24.
        const float x = float(i % 40) * 25 + 12, y = float(i / 40) * 25 + 12, a = picture_angle(state, i) * 3.1415927f / 180;
        const float c = std::cos(a) * 12, s = std::sin(a) * 12;
        const float u = float(i % 4) * 0.25f, v = float((i % 16) / 4) * 0.25f;
        // Corners and texture coordinates run in the same order: top left, bottom left, bottom
        // right, top right when a is 0. Changing one list without the other would turn or mirror
        // the picture.
        draw->AddImageQuad(atlas, ImVec2(x - c - s, y + s - c), ImVec2(x - c + s, y + s + c), ImVec2(x + c + s, y - s + c),
          ImVec2(x + c - s, y - s - c), ImVec2(u, v), ImVec2(u, v + 0.25f), ImVec2(u + 0.25f, v + 0.25f), ImVec2(u + 0.25f, v));
      }
    });
  stop_imgui();
}
BENCHMARK(BM_ImGuiImagesFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
