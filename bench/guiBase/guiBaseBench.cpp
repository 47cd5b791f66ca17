// One GUI frame of 500 nodes (a filled box with a border and a four-character label each, 2,000
// glyphs) drawn by the GUI renderer and by Dear ImGui's OpenGL 3 renderer on the same headless
// device, from the same TrueType face at the same size, in interleaved rounds. Counters: batches and
// draw calls a frame. Each frame ends with glFinish and is timed by the clock, so that both pay for
// the drawing the driver's threads do.
#include <3d/mvu_drv3d.h>
#include <guiBase/mvu_stdGuiRender.h>
#include <testing/mvu_demoShaders.h>

#include <fairRounds.h>
#include <guiBenchFont.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <imgui/imgui.h>
#include <imgui/backends/imgui_impl_opengl3.h>

#include <cstdio>
#include <string>

namespace
{
const char *const FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int NODES = 500, FONT_PIXELS = 14;

const bool pair = fair_compare("BM_GuiRendererFrame/real_time", "BM_ImGuiFrame/real_time");

struct Node
{
  float x, y;
  char label[5];
};

std::vector<Node> layout()
{
  std::vector<Node> nodes;
  for (int i = 0; i < NODES; i++)
  {
    Node n{float(i % 25) * 40 + 4, float(i / 25) * 30 + 4, {}};
    snprintf(n.label, sizeof(n.label), "N%03d", i);
    nodes.push_back(n);
  }
  return nodes;
}

// The counters in the label, which the table of rounds shows.
std::string counts_label(const benchmark::State &state)
{
  std::string label;
  for (const auto &[name, counter] : state.counters)
    label += (label.empty() ? "" : ", ") + name + " " + std::to_string(int(counter.value + 0.5));
  return label;
}

bool open_device()
{
  static bool open = open_demo_shader_device("bench_guiBase");
  return open;
}

void BM_GuiRendererFrame(benchmark::State &state)
{
  if (!open_device())
    return state.SkipWithError("no device");
  StdGuiRender::init();
  if (!load_gui_bench_font(FACE, FONT_PIXELS))
    return state.SkipWithError("no font");
  const std::vector<Node> nodes = layout();
  const int batches0 = StdGuiRender::get_drawn_batch_count(), calls0 = Driver3d::get_draw_stats().calls;
  for (auto _ : state)
  {
    Driver3d::beginscene();
    StdGuiRender::start_render(0, 0);
    for (const Node &n : nodes)
    {
      StdGuiRender::render_box(n.x, n.y, n.x + 36, n.y + 26, E3DCOLOR(0xFF304050u), E3DCOLOR(0xFFA0B0C0u), 1);
      StdGuiRender::set_color(E3DCOLOR(0xFFFFFFFFu));
      StdGuiRender::goto_xy(Point2(n.x + 3, n.y + 18));
      StdGuiRender::draw_str(n.label);
    }
    StdGuiRender::end_render();
    Driver3d::endscene();
    glFinish();
  }
  const double frames = double(state.iterations());
  state.counters["batches"] = double(StdGuiRender::get_drawn_batch_count() - batches0) / frames;
  state.counters["draw calls"] = double(Driver3d::get_draw_stats().calls - calls0) / frames;
  state.SetLabel(counts_label(state));
  StdGuiRender::close_renderer();
  StdGuiRender::close_fonts();
}
BENCHMARK(BM_GuiRendererFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImGuiFrame(benchmark::State &state)
{
  if (!open_device())
    return state.SkipWithError("no device");
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  ImGui::CreateContext();
  ImGuiIO &io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(w), float(h));
  io.IniFilename = nullptr;
  ImFont *font = io.Fonts->AddFontFromFileTTF(FACE, float(FONT_PIXELS));
  if (!font || !ImGui_ImplOpenGL3_Init("#version 330"))
  {
    ImGui::DestroyContext();
    return state.SkipWithError("ImGui cannot start");
  }
  const std::vector<Node> nodes = layout();
  long long commands = 0;
  for (auto _ : state)
  {
    io.DeltaTime = 1.f / 60;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList *draw = ImGui::GetBackgroundDrawList();
    for (const Node &n : nodes)
    {
      draw->AddRectFilled(ImVec2(n.x, n.y), ImVec2(n.x + 36, n.y + 26), IM_COL32(0x50, 0x40, 0x30, 0xFF));
      draw->AddRect(ImVec2(n.x, n.y), ImVec2(n.x + 36, n.y + 26), IM_COL32(0xC0, 0xB0, 0xA0, 0xFF), 0, 0, 1);
      draw->AddText(font, float(FONT_PIXELS), ImVec2(n.x + 3, n.y + 5), IM_COL32_WHITE, n.label);
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glFinish();
    for (int i = 0; i < ImGui::GetDrawData()->CmdListsCount; i++)
      commands += ImGui::GetDrawData()->CmdLists[i]->CmdBuffer.Size;
  }
  state.counters["draw calls"] = double(commands) / double(state.iterations());
  state.SetLabel(counts_label(state));
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
}
BENCHMARK(BM_ImGuiFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
