// What the program costs while nobody uses it (run under tools/with_xvfb.sh
// or on a desktop; without a display every benchmark reports the skip),
// measured over ten seconds in which nothing happens once start-up has
// settled:
//
//   BM_IdleRun/caret:0    the framework's least program: a main window on
//                         which nothing needs the heartbeat
//   BM_IdleRun/caret:1    the same with a text field whose caret blinks
//   BM_IdleBeside/mypaint:0/canvas:1
//                         the built program (<build>/app/tintora) at its
//                         first start, the pointer resting over its canvas
//   BM_IdleBeside/mypaint:0/canvas:0
//                         the same with the pointer outside its window
//   BM_IdleBeside/mypaint:1/canvas:1, .../canvas:0
//                         MyPaint (from the bench section of
//                         tools/debian-packages.txt) on the same display at
//                         the same time, its pointer over its canvas and off
//                         its window
//   BM_IdlePanes/pointer:N
//                         the built program at its first start with the
//                         panes a painter keeps open while painting: the
//                         sticker library's "Shapes" sheet floated from the
//                         Stickers pod, the layer pane (its Layers pod) and
//                         the tool settings (its Settings pod) opened by
//                         clicks, a picture loaded into the reference pane
//                         by a key (a stand-in answering the file dialog)
//                         and the colour picker a first start opens in its
//                         corner; the pointer resting off its window
//                         (N = 0), over its canvas (1), the colour picker
//                         (2), the layer pane (3), the tool settings (4),
//                         the reference pane (5) and the sheet (6); last,
//                         a recording paused (the recorder's key, Enter,
//                         the record controls' pause), whose light pulses
//                         on purpose, the pointer off the window (7). The pods
//                         lie where a first start's 1280 x 1024 window has
//                         them, which a screen of 1600 x 1200 gives it
//                         (XVFB_SCREEN=1600x1200x24); on a smaller one
//                         these skip, saying so.
//
// Both programs run beside each other from the first BM_IdleBeside on, the
// program with its panes from the first BM_IdlePanes on (the programs of
// the other kind ended first), and are ended when the benchmark ends.
// wakeups_per_s counts the context switches of every thread of the process
// (each sleep that ends is one), cpu_s its user and system seconds, core_%
// the share of one core that makes; ticks are the process's user and system
// clock ticks as the kernel counts them, x_ticks those of the X server under
// tools/with_xvfb.sh (-1 when it is not found) over the same ten seconds. A
// program that ended meanwhile is reported, not read as one that sleeps.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/file_types.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/window_base.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/monitors.h"
#include "platform/native_path.h"
#include "platform/testing/fake_input.h"
#include "platform/testing/other_client_windows.h"

extern char** environ;

namespace {

// Longer than the heartbeat goes on after the last drawing of start-up.
constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kMeasured = std::chrono::seconds(10);

struct Usage {
  double cpu_seconds = 0.0;
  int64_t switches = 0;
};

Usage TakeUsage() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  Usage out;
  out.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  out.switches = usage.ru_nvcsw + usage.ru_nivcsw;
  return out;
}

// The run of the program in its least form: a main window with a plain
// backdrop (and the field), ticks on once start-up is done; a thread of the
// benchmark takes the figures and ends the run with the quit request.
class IdleApp : public CApp {
 public:
  explicit IdleApp(bool caret) : caret_(caret) {}
  ResultCode StartUp(vCString) override {
    CBackdrop* backdrop = new CBackdrop();
    const ResultCode r = CreateMainWindowSized(backdrop, 0, 640, 480, "Idle", 1);
    if (r != kResultSuccess) return r;
    if (caret_) {
      CTxEdWidget* field = new CTxEdWidget();
      field->SetPosition(40, 40, 0);
      field->SetSize(200, 24, 0);
      field->SetVisible(1, 0);
      backdrop->AddChild(field, 0);
      (void)field->SetText(vCString(u"Tintora"), 1, 0);
      (void)field->CollapseSelection(0);
      field->SetFocus(0);
    }
    backdrop->InvalidateFrame(1);
    SetTicksOn();
    measure_ = std::thread([this] {
      std::this_thread::sleep_for(kSettle);
      const Usage start = TakeUsage();
      std::this_thread::sleep_for(kMeasured);
      const Usage end = TakeUsage();
      cpu_seconds = end.cpu_seconds - start.cpu_seconds;
      wakeups = end.switches - start.switches;
      plat::PostQuitMessage(0);
    });
    return kResultSuccess;
  }
  ~IdleApp() override {
    if (measure_.joinable()) measure_.join();
  }
  void Join() {
    if (measure_.joinable()) measure_.join();
  }

  double cpu_seconds = 0.0;
  int64_t wakeups = 0;

 private:
  bool caret_;
  std::thread measure_;
};

void BM_IdleRun(benchmark::State& state) {
  static const bool started = plat::StartRealBackend();
  if (!started) {
    state.SkipWithError("no X display");
    return;
  }
  for (auto _ : state) {
    IdleApp app(state.range(0) != 0);
    const ResultCode r = app.Run(nullptr, nullptr, vCString(), 1);
    app.Join();
    if (r != kResultSuccess) {
      state.SkipWithError("the run failed");
      return;
    }
    const double seconds = std::chrono::duration<double>(kMeasured).count();
    state.counters["wakeups_per_s"] = static_cast<double>(app.wakeups) / seconds;
    state.counters["cpu_s"] = app.cpu_seconds;
    state.counters["core_%"] = 100.0 * app.cpu_seconds / seconds;
  }
}
BENCHMARK(BM_IdleRun)->ArgName("caret")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();


// ---- the built program beside MyPaint ----

// The user and system clock ticks of a process so far; -1 when it is gone.
int64_t ProcessTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // The name in parentheses may hold blanks; the fields follow its end.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  int64_t utime = 0;
  int64_t stime = 0;
  // state is field 3 of the line; utime and stime are 14 and 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14) utime = std::stoll(field);
    if (index == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

// The context switches of every thread of the process so far.
int64_t ProcessSwitches(pid_t pid) {
  int64_t switches = 0;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        switches += std::stoll(line.substr(line.find(':') + 1));
    }
  }
  return switches;
}

// The Xvfb that tools/with_xvfb.sh started beside this benchmark (a child of
// the same shell), or -1.
pid_t XServerBeside() {
  const pid_t shell = getppid();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == shell && line.substr(open + 1, close - open - 1) == "Xvfb") return std::stoi(name);
  }
  return -1;
}

// A program started on the benchmark's display with a home of its own, its
// output in files there.
class Started {
 public:
  Started(const std::filesystem::path& home, const std::string& program, const std::vector<std::string>& env_in) {
    std::filesystem::create_directories(home);
    std::vector<std::string> env = env_in;
    env.push_back("HOME=" + home.string());
    // A search path the caller gives goes before the benchmark's own.
    const bool own_path =
        std::any_of(env_in.begin(), env_in.end(), [](const std::string& e) { return e.rfind("PATH=", 0) == 0; });
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("DISPLAY=", 0) == 0 || (!own_path && entry.rfind("PATH=", 0) == 0)) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    std::vector<char*> argv = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (home / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (home / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawnp(&pid_, name.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Started() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  // The program's largest window once it has kept its place and size for a
  // second (the splash gone); id 0 when none came within the time.
  plat::OtherClientWindow MainWindow(std::chrono::seconds limit) const {
    plat::OtherClientWindow last;
    auto steady_since = std::chrono::steady_clock::now();
    const auto end = steady_since + limit;
    while (std::chrono::steady_clock::now() < end && Running()) {
      plat::OtherClientWindow largest;
      for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
        if (plat::OtherClientWindowPidForTesting(w.id) != pid_) continue;
        const int64_t area = static_cast<int64_t>(w.rect.right - w.rect.left) * (w.rect.bottom - w.rect.top);
        const int64_t best = static_cast<int64_t>(largest.rect.right - largest.rect.left) *
                             (largest.rect.bottom - largest.rect.top);
        if (largest.id == 0 || area > best) largest = w;
      }
      const bool same = largest.id != 0 && largest.id == last.id && largest.rect.left == last.rect.left &&
                        largest.rect.top == last.rect.top && largest.rect.right == last.rect.right &&
                        largest.rect.bottom == last.rect.bottom;
      if (!same) {
        last = largest;
        steady_since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - steady_since > std::chrono::seconds(1)) {
        return last;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return plat::OtherClientWindow{};
  }

 private:
  pid_t pid_ = -1;
};

bool Inside(const plat::WindowRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A point of the window's middle that no window above it covers (the
// canvas of either program lies there), or one outside the window: off
// every window when the screen has room, else over another window.
bool PointFor(const plat::OtherClientWindow& window, bool over, int32_t* x, int32_t* y) {
  const std::vector<plat::OtherClientWindow> windows = plat::OtherClientWindowsForTesting();
  const plat::WindowRect& r = window.rect;
  if (over) {
    size_t at = 0;
    while (at < windows.size() && windows[at].id != window.id) ++at;
    for (int32_t step = 0; step < 64; ++step) {
      const int32_t px = r.left + (r.right - r.left) * (4 + step % 8) / 16;
      const int32_t py = r.top + (r.bottom - r.top) * (4 + step / 8) / 16;
      bool covered = false;
      for (size_t above = at + 1; above < windows.size(); ++above) covered |= Inside(windows[above].rect, px, py);
      if (!covered) {
        *x = px;
        *y = py;
        return true;
      }
    }
    return false;
  }
  const plat::WindowRect screen = plat::VirtualScreenRect();
  int32_t fallback_x = -1;
  int32_t fallback_y = -1;
  for (int32_t py = screen.top + 2; py < screen.bottom; py += 17) {
    for (int32_t px = screen.left + 2; px < screen.right; px += 17) {
      if (Inside(r, px, py)) continue;
      bool onAny = false;
      for (const plat::OtherClientWindow& w : windows) onAny |= Inside(w.rect, px, py);
      if (!onAny) {
        *x = px;
        *y = py;
        return true;
      }
      if (fallback_x < 0) {
        fallback_x = px;
        fallback_y = py;
      }
    }
  }
  *x = fallback_x;
  *y = fallback_y;
  return fallback_x >= 0;
}

// The temporary folder of one kind of benchmark's programs, below TMPDIR;
// empty when none could be made.
std::filesystem::path MakeRoot() {
  const char* outer = getenv("TMPDIR");
  std::string folder = std::string(outer != nullptr && outer[0] == '/' ? outer : "/tmp") + "/tintora-idle-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return {};
  return folder;
}

// The program beside this benchmark in the build: <build>/app/tintora.
std::filesystem::path BuiltProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "tintora";
}

// The two programs, started once for all the benchmarks of this kind.
struct Beside {
  std::filesystem::path root;
  std::unique_ptr<Started> tintora;
  std::unique_ptr<Started> mypaint;
  plat::OtherClientWindow tintoraWindow;
  plat::OtherClientWindow mypaintWindow;

  Beside() {
    root = MakeRoot();
    if (root.empty()) return;
    tintora = std::make_unique<Started>(root / "tintora", BuiltProgram().string(),
                                        std::vector<std::string>{"XDG_DATA_HOME=" + (root / "tintora/data").string(),
                                                                 "TMPDIR=" + root.string()});
    tintoraWindow = tintora->MainWindow(std::chrono::seconds(60));
    const std::filesystem::path home = root / "mypaint";
    mypaint = std::make_unique<Started>(
        home, "mypaint",
        std::vector<std::string>{"XDG_CONFIG_HOME=" + (home / "config").string(),
                                 "XDG_DATA_HOME=" + (home / "data").string(),
                                 "XDG_CACHE_HOME=" + (home / "cache").string(), "GSETTINGS_BACKEND=memory",
                                 "NO_AT_BRIDGE=1"});
    mypaintWindow = mypaint->MainWindow(std::chrono::seconds(60));
    // MyPaint opens as large as ours, over it: a third of the screen's width
    // leaves the middle of our canvas in view beside it.
    if (mypaintWindow.id != 0) {
      const plat::WindowRect screen = plat::VirtualScreenRect();
      plat::ResizeOtherClientWindowForTesting(mypaintWindow.id, (screen.right - screen.left) / 3,
                                              mypaintWindow.rect.bottom - mypaintWindow.rect.top);
      mypaintWindow = mypaint->MainWindow(std::chrono::seconds(20));
    }
  }
  ~Beside() {
    tintora.reset();
    mypaint.reset();
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
};

// ---- the built program with the panes a painter keeps open ----

// The reference picture's colour and size.
constexpr uint32_t kReferenceGreen = 0xFF20B040u;
constexpr int32_t kReferenceWidth = 240;
constexpr int32_t kReferenceHeight = 160;

// Where a first start's main window (1280 x 1024) shows the Layers pod, the
// Settings pod, the column of the Stickers pod, a point of its canvas clear of the pods and of the panes
// the two open, and the colour picker it opens in its corner.
constexpr int32_t kLayersPodX = 1240;
constexpr int32_t kLayersPodY = 770;
constexpr int32_t kSettingsPodX = 38;
constexpr int32_t kSettingsPodY = 694;
constexpr int32_t kStickersPodX = 38;
constexpr int32_t kCanvasX = 640;
constexpr int32_t kCanvasY = 300;
constexpr int32_t kColourPickerX = 1100;
constexpr int32_t kColourPickerY = 950;
// The record controls' first button (record, pause, resume) in their window.
constexpr int32_t kPauseButtonX = 45;
constexpr int32_t kPauseButtonY = 73;

void Pause(int32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// A click of the left button at the screen point, with time for the program
// to answer it.
bool ClickAtPoint(int32_t x, int32_t y) {
  if (!plat::MovePointerForTesting(x, y)) return false;
  Pause(60);
  if (!plat::SetButtonForTesting(1, true)) return false;
  Pause(40);
  if (!plat::SetButtonForTesting(1, false)) return false;
  Pause(250);
  return true;
}

// The first window of the process that none of the known ones is and that
// is a pane's size (not a tool tip's or a menu's), once two looks at it
// 150 ms apart agree; id 0 when none came within the time.
plat::OtherClientWindow NewPane(pid_t pid, const std::vector<unsigned long>& known, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  plat::OtherClientWindow pane;
  while (pane.id == 0 && std::chrono::steady_clock::now() < end) {
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) {
      if (plat::OtherClientWindowPidForTesting(w.id) != pid) continue;
      if (std::find(known.begin(), known.end(), w.id) != known.end()) continue;
      if (w.rect.right - w.rect.left >= 150 && w.rect.bottom - w.rect.top >= 150) pane = w;
    }
    if (pane.id == 0) Pause(50);
  }
  if (pane.id == 0) return pane;
  const int32_t width = pane.rect.right - pane.rect.left;
  const int32_t height = pane.rect.bottom - pane.rect.top;
  std::vector<uint32_t> last;
  while (std::chrono::steady_clock::now() < end) {
    std::vector<uint32_t> now = plat::ReadBackOtherClientWindowForTesting(pane.id, width, height);
    const bool drawn = !now.empty() && std::any_of(now.begin(), now.end(), [&](uint32_t p) { return p != now[0]; });
    if (drawn && now == last) break;
    last = std::move(now);
    Pause(150);
  }
  return pane;
}

// What the window shows, rows of its width.
std::vector<uint32_t> PixelsOf(const plat::OtherClientWindow& w) {
  return plat::ReadBackOtherClientWindowForTesting(w.id, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
}

// The middle of the Stickers pod, the third of the main window's left group
// from the bottom (above the Stencils and the Settings pods), found by the
// pods' dark fill: rows mostly dark across the pods' column but not beside
// it (the wider tool picker below is dark there too); y -1 when it is not
// found.
int32_t StickersPodY(const std::vector<uint32_t>& pixels, int32_t width) {
  const auto dark = [](uint32_t p) {
    return ((p >> 16) & 0xFFu) < 0x60u && ((p >> 8) & 0xFFu) < 0x60u && (p & 0xFFu) < 0x60u;
  };
  const auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; };
  const auto pod_row = [&](int32_t y) {
    int32_t n = 0;
    for (int32_t x = 12; x < 64; ++x) n += dark(at(x, y)) ? 1 : 0;
    return n > 26 && !dark(at(100, y)) && !dark(at(140, y));
  };
  int32_t pods = 0;
  for (int32_t y = 1000; y > 200;) {
    while (y > 200 && !pod_row(y)) --y;
    const int32_t bottom = y;
    int32_t gap = 0;
    while (y > 200 && gap <= 6) {
      gap = pod_row(y) ? 0 : gap + 1;
      --y;
    }
    if (bottom - (y + gap) > 30 && ++pods == 3) return (y + gap + bottom) / 2;
  }
  return -1;
}

// The sticker library's last category ("Basics", its rows white bands
// down the category column) picked, and the middle of the one sheet's cell
// (white) its grid then shows, in the library's window; x -1 when either
// is not found.
void ShapesSheetCell(const plat::OtherClientWindow& library, int32_t* x, int32_t* y) {
  *x = -1;
  const int32_t width = library.rect.right - library.rect.left;
  const int32_t height = library.rect.bottom - library.rect.top;
  const auto white = [](uint32_t p) { return (p & 0xFFFFFFu) == 0xFFFFFFu; };
  std::vector<uint32_t> pixels = PixelsOf(library);
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  int32_t band_top = -1;
  int32_t band_bottom = -1;
  int32_t bands = 0;
  for (int32_t y_at = 40; y_at < height - 60; ++y_at) {
    if (!white(pixels[static_cast<size_t>(y_at) * static_cast<size_t>(width) + 150])) continue;
    if (band_bottom != y_at - 1) {
      band_top = y_at;
      ++bands;
    }
    band_bottom = y_at;
  }
  if (bands < 2) return;
  if (!ClickAtPoint(library.rect.left + 100, library.rect.top + (band_top + band_bottom) / 2)) return;
  Pause(500);
  pixels = PixelsOf(library);
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  int32_t left = width;
  int32_t top = height;
  int32_t right = -1;
  int32_t bottom = -1;
  for (int32_t y_at = 85; y_at < height - 40; ++y_at) {
    for (int32_t x_at = 190; x_at < width - 40; ++x_at) {
      if (!white(pixels[static_cast<size_t>(y_at) * static_cast<size_t>(width) + x_at])) continue;
      left = std::min(left, x_at);
      right = std::max(right, x_at);
      top = std::min(top, y_at);
      bottom = std::max(bottom, y_at);
    }
  }
  if (right - left <= 60 || bottom - top <= 60) return;
  *x = (left + right) / 2;
  *y = (top + bottom) / 2;
}

// Waits up to 10 s for the window to go; true once it has.
bool WaitForWindowGone(unsigned long id) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    const std::vector<plat::OtherClientWindow> windows = plat::OtherClientWindowsForTesting();
    if (std::none_of(windows.begin(), windows.end(), [&](const plat::OtherClientWindow& w) { return w.id == id; }))
      return true;
    Pause(50);
  }
  return false;
}

// A picture of one colour as a PNG file, written with the program's own writer.
bool WritePlainPicture(const std::filesystem::path& path, int32_t width, int32_t height, uint32_t colour) {
  if (BuildCodecTypeLists() != kResultSuccess) return false;
  CImage picture(width, height);
  CImNav(&picture).Fill(colour);
  std::u16string name(path.string().size() + 1, u'\0');
  const int32_t length =
      plat::FromNativePath(path.c_str(), -1, name.data(), static_cast<int32_t>(name.size()));
  name.resize(std::char_traits<char16_t>::length(name.c_str()));
  vCFRef ref{vCString(name.c_str())};
  const bool saved = length > 0 && SaveImageToFile(&ref, &picture, vCString(u"PNG"), nullptr) == kResultSuccess;
  ClearCodecTypeLists();
  return saved;
}

// The program at a first start with the "Shapes" sticker sheet floated
// from the Stickers pod's library, the layer pane (its Layers pod) and the
// tool settings (its Settings pod) opened by clicks, and a picture loaded
// into the reference pane by its key, the file dialog answered by a
// stand-in; the colour picker a first start opens stays in its corner.
// Started once for all the benchmarks of this kind; failure says what did
// not come.
struct WithPanes {
  std::filesystem::path root;
  std::unique_ptr<Started> tintora;
  plat::OtherClientWindow main;
  plat::OtherClientWindow layers;
  plat::OtherClientWindow settings;
  plat::OtherClientWindow reference;
  plat::OtherClientWindow sheet;
  // The record controls, once PauseARecording has paused a recording.
  plat::OtherClientWindow recording;
  std::string failure;

  WithPanes() {
    root = MakeRoot();
    if (root.empty()) {
      failure = "no temporary folder";
      return;
    }
    const std::filesystem::path home = root / "tintora";
    const std::filesystem::path data = home / "data";
    const std::filesystem::path bin = root / "bin";
    const std::filesystem::path picture = root / "reference.png";
    std::filesystem::create_directories(data / "Vantrel Design" / "Tintora");
    std::filesystem::create_directories(bin);
    if (!WritePlainPicture(picture, kReferenceWidth, kReferenceHeight, kReferenceGreen)) {
      failure = "the reference picture could not be written";
      return;
    }
    // The file dialog's stand-in answers with the picture.
    {
      std::ofstream stand_in(bin / "zenity");
      stand_in << "#!/bin/sh\ncase \" $* \" in *\" --file-selection \"*) echo '" << picture.string()
               << "' ;; esac\nexit 0\n";
    }
    std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
    // The user's shortcut file (UTF-16, little-endian) gives the reference
    // picture's loading and the recorder keys.
    {
      const std::u16string line = u"Load Reference Image:\tKey=G, Ctrl=Off, Shift=Off, Alt=Off, \r\n"
                                  u"Record Script:\tKey=R, Ctrl=Off, Shift=Off, Alt=Off, \r\n";
      std::ofstream shortcuts(data / "Vantrel Design" / "Tintora" / "currentshortcuts.sck", std::ios::binary);
      for (const char16_t c : line) shortcuts << static_cast<char>(c & 0xFF) << static_cast<char>(c >> 8);
    }
    const char* path = getenv("PATH");
    tintora = std::make_unique<Started>(
        home, BuiltProgram().string(),
        std::vector<std::string>{"XDG_DATA_HOME=" + data.string(), "TMPDIR=" + root.string(),
                                 "PATH=" + bin.string() + (path != nullptr ? ":" + std::string(path) : "")});
    main = tintora->MainWindow(std::chrono::seconds(60));
    if (main.id == 0) {
      failure = "its window did not come up";
      return;
    }
    if (main.rect.right - main.rect.left != 1280 || main.rect.bottom - main.rect.top != 1024) {
      failure = "its window is not a first start's 1280 x 1024 (XVFB_SCREEN=1600x1200x24)";
      return;
    }
    std::vector<unsigned long> known;
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) known.push_back(w.id);
    int32_t off_x = 0;
    int32_t off_y = 0;
    if (!PointFor(main, false, &off_x, &off_y)) off_x = off_y = 0;
    // The Stickers pod opens the sticker library, whose "Basics" category
    // (a first start's) floats its "Shapes" sheet in a pane of its own; the
    // library is closed by its close button then.
    const int32_t pod_y = StickersPodY(PixelsOf(main), main.rect.right - main.rect.left);
    if (pod_y < 0) {
      failure = "the Stickers pod was not found";
      return;
    }
    // A click that opens a pane, the pointer then moved off the window (no
    // tool tip comes); the pane is known from then on.
    const auto open_by_click = [&](int32_t x, int32_t y) {
      (void)ClickAtPoint(x, y);
      (void)plat::MovePointerForTesting(off_x, off_y);
      const plat::OtherClientWindow pane = NewPane(tintora->Pid(), known, std::chrono::seconds(30));
      if (pane.id != 0) known.push_back(pane.id);
      return pane;
    };
    const plat::OtherClientWindow library = open_by_click(main.rect.left + kStickersPodX, main.rect.top + pod_y);
    int32_t cell_x = -1;
    int32_t cell_y = -1;
    if (library.id != 0) ShapesSheetCell(library, &cell_x, &cell_y);
    if (cell_x < 0) {
      failure = "the Stickers pod's library did not show the Shapes sheet";
      return;
    }
    sheet = open_by_click(library.rect.left + cell_x, library.rect.top + cell_y);
    if (sheet.id == 0) {
      failure = "the Shapes sheet did not float";
      return;
    }
    (void)ClickAtPoint(library.rect.right - 32, library.rect.top + 35);
    (void)plat::MovePointerForTesting(off_x, off_y);
    if (!WaitForWindowGone(library.id)) {
      failure = "the sticker library did not close";
      return;
    }
    layers = open_by_click(main.rect.left + kLayersPodX, main.rect.top + kLayersPodY);
    if (layers.id == 0) {
      failure = "the Layers pod did not open the layer pane";
      return;
    }
    settings = open_by_click(main.rect.left + kSettingsPodX, main.rect.top + kSettingsPodY);
    if (settings.id == 0) {
      failure = "the Settings pod did not open the tool settings";
      return;
    }
    // The key goes to the window under the pointer.
    (void)plat::MovePointerForTesting(main.rect.left + kCanvasX, main.rect.top + kCanvasY);
    Pause(150);
    (void)plat::SetKeyForTesting("g", true);
    (void)plat::SetKeyForTesting("g", false);
    Pause(300);
    (void)plat::MovePointerForTesting(off_x, off_y);
    reference = NewPane(tintora->Pid(), known, std::chrono::seconds(40));
    if (reference.id == 0) failure = "the reference picture did not show in its pane";
  }
  // A recording started (the recorder by its key, Enter in it) and paused
  // by the record controls' first button; true once the controls' light
  // pulses, as it does while a recording is paused.
  bool PauseARecording() {
    if (recording.id != 0) return true;
    std::vector<unsigned long> known;
    for (const plat::OtherClientWindow& w : plat::OtherClientWindowsForTesting()) known.push_back(w.id);
    (void)plat::MovePointerForTesting(main.rect.left + kCanvasX, main.rect.top + kCanvasY);
    Pause(150);
    (void)plat::SetKeyForTesting("r", true);
    (void)plat::SetKeyForTesting("r", false);
    const plat::OtherClientWindow recorder = NewPane(tintora->Pid(), known, std::chrono::seconds(20));
    if (recorder.id == 0) return false;
    known.push_back(recorder.id);
    (void)plat::SetKeyForTesting("Return", true);
    (void)plat::SetKeyForTesting("Return", false);
    if (!WaitForWindowGone(recorder.id)) return false;
    const plat::OtherClientWindow controls = NewPane(tintora->Pid(), known, std::chrono::seconds(20));
    if (controls.id == 0) return false;
    (void)ClickAtPoint(controls.rect.left + kPauseButtonX, controls.rect.top + kPauseButtonY);
    int32_t off_x = 0;
    int32_t off_y = 0;
    if (PointFor(main, false, &off_x, &off_y)) (void)plat::MovePointerForTesting(off_x, off_y);
    Pause(500);
    const std::vector<uint32_t> one = PixelsOf(controls);
    Pause(300);
    if (one.empty() || PixelsOf(controls) == one) return false;
    recording = controls;
    return true;
  }

  ~WithPanes() {
    tintora.reset();
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
};

// Each kind of benchmark ends the other's programs before it starts its
// own, so that neither's windows and drawing stand in the other's figures.
std::unique_ptr<Beside> g_beside;
std::unique_ptr<WithPanes> g_with_panes;

// The pointer resting at the point: after the settling, the process's and
// the X server's figures over the measured seconds.
void MeasureResting(benchmark::State& state, pid_t program, int32_t x, int32_t y) {
  if (!plat::MovePointerForTesting(x, y)) {
    state.SkipWithError("no place for the pointer");
    return;
  }
  const pid_t server = XServerBeside();
  for (auto _ : state) {
    std::this_thread::sleep_for(kSettle);
    const int64_t ticks = ProcessTicks(program);
    const int64_t switches = ProcessSwitches(program);
    const int64_t server_ticks = server > 0 ? ProcessTicks(server) : -1;
    std::this_thread::sleep_for(kMeasured);
    const int64_t ticks_after = ProcessTicks(program);
    // A program that ended would read as one that sleeps.
    if (ticks < 0 || ticks_after < 0) {
      state.SkipWithError("the program ended");
      return;
    }
    const double seconds = std::chrono::duration<double>(kMeasured).count();
    const double spent = static_cast<double>(ticks_after - ticks);
    const double per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
    state.counters["ticks"] = spent;
    state.counters["cpu_s"] = spent / per_second;
    state.counters["core_%"] = 100.0 * spent / per_second / seconds;
    state.counters["wakeups_per_s"] = static_cast<double>(ProcessSwitches(program) - switches) / seconds;
    state.counters["x_ticks"] = server > 0 ? static_cast<double>(ProcessTicks(server) - server_ticks) : -1.0;
  }
}

void BM_IdleBeside(benchmark::State& state) {
  static const bool started = plat::StartRealBackend();
  if (!started) {
    state.SkipWithError("no X display");
    return;
  }
  g_with_panes.reset();
  if (!g_beside) g_beside = std::make_unique<Beside>();
  const Beside& beside = *g_beside;
  const bool mypaint = state.range(0) != 0;
  const bool over = state.range(1) != 0;
  const Started* program = mypaint ? beside.mypaint.get() : beside.tintora.get();
  const plat::OtherClientWindow& window = mypaint ? beside.mypaintWindow : beside.tintoraWindow;
  if (program == nullptr || program->Pid() <= 0) {
    state.SkipWithError(mypaint ? "mypaint is not installed" : "the program is not built");
    return;
  }
  if (window.id == 0 || !program->Running()) {
    state.SkipWithError("its window did not come up");
    return;
  }
  int32_t x = 0;
  int32_t y = 0;
  if (!PointFor(window, over, &x, &y)) {
    state.SkipWithError("no place for the pointer");
    return;
  }
  MeasureResting(state, program->Pid(), x, y);
}
BENCHMARK(BM_IdleBeside)
    ->ArgNames({"mypaint", "canvas"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Where BM_IdlePanes rests the pointer.
enum PanesPointer : int64_t {
  kOffWindow = 0,
  kOverCanvas = 1,
  kOverColourPicker = 2,
  kOverLayerPane = 3,
  kOverToolSettings = 4,
  kOverReferencePane = 5,
  kOverStickerSheet = 6,
  // A recording paused, the record controls' light pulsing.
  kRecordingPaused = 7,
};

void BM_IdlePanes(benchmark::State& state) {
  static const bool started = plat::StartRealBackend();
  if (!started) {
    state.SkipWithError("no X display");
    return;
  }
  g_beside.reset();
  if (!g_with_panes) g_with_panes = std::make_unique<WithPanes>();
  const WithPanes& panes = *g_with_panes;
  if (panes.tintora == nullptr || panes.tintora->Pid() <= 0) {
    state.SkipWithError(panes.failure.empty() ? "the program is not built" : panes.failure.c_str());
    return;
  }
  if (!panes.failure.empty() || !panes.tintora->Running()) {
    state.SkipWithError(panes.failure.empty() ? "the program ended" : panes.failure.c_str());
    return;
  }
  int32_t x = 0;
  int32_t y = 0;
  bool placed = true;
  switch (state.range(0)) {
    case kOffWindow:
      placed = PointFor(panes.main, false, &x, &y);
      break;
    case kOverCanvas:
      placed = PointFor(panes.main, true, &x, &y);
      break;
    case kOverColourPicker:
      x = panes.main.rect.left + kColourPickerX;
      y = panes.main.rect.top + kColourPickerY;
      break;
    case kOverLayerPane:
      placed = PointFor(panes.layers, true, &x, &y);
      break;
    case kOverToolSettings:
      placed = PointFor(panes.settings, true, &x, &y);
      break;
    case kOverReferencePane:
      placed = PointFor(panes.reference, true, &x, &y);
      break;
    case kOverStickerSheet:
      placed = PointFor(panes.sheet, true, &x, &y);
      break;
    default:
      if (!g_with_panes->PauseARecording()) {
        state.SkipWithError("the recording's light did not pulse");
        return;
      }
      placed = PointFor(panes.main, false, &x, &y);
      break;
  }
  if (!placed) {
    state.SkipWithError("no place for the pointer");
    return;
  }
  MeasureResting(state, panes.tintora->Pid(), x, y);
}
BENCHMARK(BM_IdlePanes)
    ->ArgName("pointer")
    ->DenseRange(kOffWindow, kRecordingPaused)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
