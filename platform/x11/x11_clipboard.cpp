// The CLIPBOARD selection. One thread owns a connection and an unmapped window
// of its own: it takes and answers the selection and fetches other programs'
// data. The main thread hands it requests and waits; while the program owns
// the selection the thread answers from what it holds.
#include "platform/x11/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/code_page.h"
#include "platform/events.h"
#include "platform/events_internal.h"

namespace plat::x11 {
namespace {

using Content = std::map<ClipboardFormat, std::vector<uint8_t>>;
using Clock = std::chrono::steady_clock;

constexpr char16_t kRichTextFormatName[] = u"Rich Text Format";
// How long a paste waits for each answer of the other program.
constexpr int kAnswerMilliseconds = 1000;
// An owner that never sends its last piece would hold the paste and fill
// memory: a transfer in pieces must end within a time and a size, both far
// above any picture or text a painter pastes.
constexpr int32_t kTransferMilliseconds = 60000;
constexpr int64_t kTransferBytes = int64_t{1} << 30;
std::atomic<int32_t> g_transfer_milliseconds{kTransferMilliseconds};
std::atomic<int64_t> g_transfer_bytes{kTransferBytes};
// An outgoing transfer in pieces that the requestor stops taking is dropped.
constexpr int kTransferIdleMilliseconds = 10000;
constexpr size_t kLargestPiece = 256 * 1024;

std::string Utf8Name(const std::u16string& name) {
  std::vector<uint8_t> units((name.size() + 1) * 2, 0);
  for (size_t i = 0; i < name.size(); ++i) {
    units[2 * i] = static_cast<uint8_t>(name[i]);
    units[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
  }
  return clipboard_forms::Utf8OfUnicodeText(units);
}

// A requestor window that has gone before its answer is no reason to end the
// program, which is what Xlib's own error handler does.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

bool IsRichTextFormat(ClipboardFormat format) { return ClipboardFormatName(format) == kRichTextFormatName; }

struct Request {
  enum class Kind { kOwn, kFind, kFetch } kind = Kind::kOwn;
  std::shared_ptr<const Content> content;  // kOwn
  ClipboardFormat format = 0;              // kFind, kFetch
  std::vector<std::string> candidates;     // kFind, kFetch: targets in order of preference
  bool done = false;
  bool local = false;  // answered from what the program owns: found or not, data as held
  bool ok = false;
  std::string chosen;  // the candidate offered (and fetched); empty when none is
  std::vector<uint8_t> data;
};

struct Transfer {
  Window requestor = None;
  Atom property = None;
  Atom type = None;
  std::vector<uint8_t> data;
  size_t offset = 0;
  Clock::time_point last = {};
};

class Server {
 public:
  ~Server() { Stop(); }

  // Runs the request on the serving thread, starting it when needed; false
  // when no connection can be opened.
  bool Run(Request& request) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable() && !StartLocked()) return false;
    pending_.push_back(&request);
    const char byte = 1;
    (void)!write(wake_[1], &byte, 1);
    done_.wait(lock, [&] { return request.done; });
    return true;
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_.joinable()) return;
      stop_ = true;
      const char byte = 1;
      (void)!write(wake_[1], &byte, 1);
    }
    thread_.join();
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
    close(wake_[0]);
    close(wake_[1]);
    std::lock_guard<std::mutex> lock(mutex_);
    display_ = nullptr;
    owning_ = false;
    content_.reset();
    stop_ = false;
    lost_.store(false);
    pending_.clear();
    transfers_.clear();
  }

 private:
  bool StartLocked() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return false;
    XSetErrorHandler(IgnoreError);
    XSetIOErrorExitHandler(display_, OnConnectionLost, this);
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
      XCloseDisplay(display_);
      display_ = nullptr;
      return false;
    }
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes = {};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(display_, RootWindow(display_, screen), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWEventMask, &attributes);
    clipboard_ = Intern("CLIPBOARD");
    targets_ = Intern("TARGETS");
    timestamp_ = Intern("TIMESTAMP");
    incr_ = Intern("INCR");
    utf8_ = Intern("UTF8_STRING");
    plain_utf8_ = Intern("text/plain;charset=utf-8");
    rtf_ = Intern("text/rtf");
    png_ = Intern("image/png");
    bmp_ = Intern("image/bmp");
    tiff_ = Intern("image/tiff");
    property_ = Intern("TINTORA_SELECTION");
    time_property_ = Intern("TINTORA_TIME");
    const long request_units = XExtendedMaxRequestSize(display_) > 0 ? XExtendedMaxRequestSize(display_)
                                                                      : XMaxRequestSize(display_);
    piece_ = std::min<size_t>(kLargestPiece, static_cast<size_t>(request_units) * 4 - 1024);
    thread_ = std::thread([this] { Loop(); });
    return true;
  }

  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

  // The server has gone: the session ends, as when the main connection
  // loses it (whichever of the two notices first), instead of Xlib ending
  // the process from this thread.
  static void OnConnectionLost(Display*, void* self) {
    static_cast<Server*>(self)->lost_.store(true);
    plat::detail::NoteSessionEnd(plat::kEndSessionCritical);
  }

  // ---- the thread ----

  void Loop() {
    for (;;) {
      std::deque<Request*> taken;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        taken.swap(pending_);
      }
      for (Request* request : taken) {
        Process(*request);
        std::lock_guard<std::mutex> lock(mutex_);
        request->done = true;
      }
      if (!taken.empty()) done_.notify_all();
      DispatchUntil([](const XEvent&) { return false; }, nullptr, kAnswerMilliseconds, true);
      DropIdleTransfers();
    }
  }

  // Handles events until one matches (it is then given back, not handled), the
  // time runs out, or (with stop_on_wake) a request arrives. True on a match.
  template <typename Matches>
  bool DispatchUntil(Matches matches, XEvent* hit, int milliseconds, bool stop_on_wake) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      if (lost_.load()) return WaitForWakeOnly(deadline, stop_on_wake);
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (matches(event)) {
          if (hit != nullptr) *hit = event;
          return true;
        }
        Handle(event);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      XFlush(display_);
      pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      (void)poll(watched, stop_on_wake ? 2 : 1, static_cast<int>(left));
      if (stop_on_wake && (watched[1].revents & POLLIN) != 0) {
        char bytes[64];
        while (read(wake_[0], bytes, sizeof(bytes)) > 0) {
        }
        return false;
      }
    }
  }

  // Nothing comes from a server that has gone: only a request (or the time)
  // ends the wait, and an awaited event never matches.
  bool WaitForWakeOnly(Clock::time_point deadline, bool stop_on_wake) {
    if (!stop_on_wake) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd watched{wake_[0], POLLIN, 0};
    if (left > 0) (void)poll(&watched, 1, static_cast<int>(left));
    char bytes[64];
    while (read(wake_[0], bytes, sizeof(bytes)) > 0) {
    }
    return false;
  }

  void Handle(XEvent& event) {
    switch (event.type) {
      case SelectionRequest:
        Serve(event.xselectionrequest);
        break;
      case SelectionClear:
        if (event.xselectionclear.selection == clipboard_ && event.xselectionclear.window == window_) {
          std::lock_guard<std::mutex> lock(mutex_);
          owning_ = false;
          content_.reset();
        }
        break;
      case PropertyNotify:
        if (event.xproperty.state == PropertyDelete) NextPiece(event.xproperty.window, event.xproperty.atom);
        break;
      default:
        break;
    }
  }

  void Process(Request& request) {
    switch (request.kind) {
      case Request::Kind::kOwn:
        request.ok = Own(request.content);
        break;
      case Request::Kind::kFind:
      case Request::Kind::kFetch:
        Fetch(request);
        break;
    }
  }

  // A server time for taking the selection: the time of a property change of
  // our own window (CurrentTime would let a stale request win).
  Time ServerTime() {
    XChangeProperty(display_, window_, time_property_, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent hit;
    const Atom property = time_property_;
    const Window window = window_;
    if (!DispatchUntil(
            [&](const XEvent& e) {
              return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property;
            },
            &hit, kAnswerMilliseconds, false))
      return CurrentTime;
    return hit.xproperty.time;
  }

  bool Own(const std::shared_ptr<const Content>& content) {
    const Time time = ServerTime();
    XSetSelectionOwner(display_, clipboard_, window_, time);
    const bool owner = XGetSelectionOwner(display_, clipboard_) == window_;
    std::lock_guard<std::mutex> lock(mutex_);
    owning_ = owner;
    content_ = owner ? content : nullptr;
    owned_since_ = time;
    return owner;
  }

  // ---- serving other programs ----

  Atom AtomOfFormat(ClipboardFormat format) {
    const auto it = format_atoms_.find(format);
    if (it != format_atoms_.end()) return it->second;
    const std::string name = Utf8Name(ClipboardFormatName(format));
    const Atom atom = name.empty() ? None : Intern(name.c_str());
    format_atoms_[format] = atom;
    return atom;
  }

  std::vector<Atom> Offered(const Content& content) {
    std::vector<Atom> atoms = {targets_, timestamp_};
    if (content.count(kClipboardUnicodeText) != 0 || content.count(kClipboardText) != 0) {
      atoms.insert(atoms.end(), {utf8_, plain_utf8_, XA_STRING});
    }
    if (content.count(kClipboardDibV5) != 0) atoms.insert(atoms.end(), {png_, bmp_});
    if (content.count(kClipboardTiff) != 0) atoms.push_back(tiff_);
    for (const auto& [format, bytes] : content) {
      if (format < kFirstRegisteredClipboardFormat) continue;
      if (IsRichTextFormat(format)) atoms.push_back(rtf_);
      const Atom atom = AtomOfFormat(format);
      if (atom != None) atoms.push_back(atom);
    }
    return atoms;
  }

  // The data of a target and its type; false when the program has none.
  bool Render(const Content& content, Atom target, std::vector<uint8_t>& out, Atom& type) {
    type = target;
    if (target == utf8_ || target == plain_utf8_ || target == XA_STRING) {
      std::vector<uint8_t> unicode;
      if (const auto it = content.find(kClipboardUnicodeText); it != content.end()) {
        unicode = it->second;
      } else if (const auto ansi = content.find(kClipboardText); ansi != content.end()) {
        std::vector<char> bytes(ansi->second.begin(), ansi->second.end());
        bytes.push_back('\0');
        std::u16string text(bytes.size(), u'\0');
        const int32_t units = AnsiToWide(bytes.data(), -1, text.data(), static_cast<int32_t>(text.size()));
        if (units <= 0) return false;
        for (int32_t i = 0; i < units; ++i) {
          unicode.push_back(static_cast<uint8_t>(text[static_cast<size_t>(i)]));
          unicode.push_back(static_cast<uint8_t>(text[static_cast<size_t>(i)] >> 8));
        }
      } else {
        return false;
      }
      const std::string text = target == XA_STRING ? clipboard_forms::Latin1OfUnicodeText(unicode)
                                                   : clipboard_forms::Utf8OfUnicodeText(unicode);
      out.assign(text.begin(), text.end());
      return true;
    }
    if (target == png_ || target == bmp_) {
      const auto it = content.find(kClipboardDibV5);
      if (it == content.end()) return false;
      out = target == png_ ? clipboard_forms::PngOfDibV5(it->second) : clipboard_forms::BmpFileOfDibV5(it->second);
      return !out.empty();
    }
    if (target == tiff_) {
      const auto it = content.find(kClipboardTiff);
      if (it == content.end()) return false;
      out = it->second;
      return true;
    }
    for (const auto& [format, bytes] : content) {
      if (format < kFirstRegisteredClipboardFormat) continue;
      if (target == AtomOfFormat(format)) {
        out = bytes;
        return true;
      }
      if (target == rtf_ && IsRichTextFormat(format)) {
        // Other programs take the RTF without the terminator the program keeps.
        size_t length = 0;
        while (length < bytes.size() && bytes[length] != 0) ++length;
        out.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        return true;
      }
    }
    return false;
  }

  void Serve(const XSelectionRequestEvent& request) {
    XEvent reply = {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display_;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Requestors of the oldest kind name no property: the target serves as one.
    const Atom property = request.property != None ? request.property : request.target;

    std::shared_ptr<const Content> content;
    Time since = CurrentTime;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (owning_) content = content_;
      since = owned_since_;
    }
    const bool current = request.time == CurrentTime || since == CurrentTime || request.time >= since;
    if (content != nullptr && request.selection == clipboard_ && request.owner == window_ && current) {
      if (request.target == targets_) {
        const std::vector<Atom> atoms = Offered(*content);
        std::vector<long> values(atoms.begin(), atoms.end());
        XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
        reply.xselection.property = property;
      } else if (request.target == timestamp_) {
        const long value = static_cast<long>(since);
        XChangeProperty(display_, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        reply.xselection.property = property;
      } else {
        std::vector<uint8_t> data;
        Atom type = None;
        if (Render(*content, request.target, data, type)) {
          if (data.size() > piece_) {
            // Too large for one request: announce the size and hand the data
            // over piece by piece as the requestor deletes each one.
            XSelectInput(display_, request.requestor, PropertyChangeMask);
            const long size = static_cast<long>(data.size());
            XChangeProperty(display_, request.requestor, property, incr_, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            Transfer transfer;
            transfer.requestor = request.requestor;
            transfer.property = property;
            transfer.type = type;
            transfer.data = std::move(data);
            transfer.last = Clock::now();
            transfers_.push_back(std::move(transfer));
          } else {
            XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace, data.data(),
                            static_cast<int>(data.size()));
          }
          reply.xselection.property = property;
        }
      }
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
  }

  void NextPiece(Window window, Atom property) {
    for (size_t i = 0; i < transfers_.size(); ++i) {
      Transfer& transfer = transfers_[i];
      if (transfer.requestor != window || transfer.property != property) continue;
      const size_t count = std::min(piece_, transfer.data.size() - transfer.offset);
      // The last piece is empty: it tells the requestor the data is complete.
      XChangeProperty(display_, window, property, transfer.type, 8, PropModeReplace,
                      transfer.data.data() + transfer.offset, static_cast<int>(count));
      transfer.offset += count;
      transfer.last = Clock::now();
      if (count == 0) EndTransfer(i);
      XFlush(display_);
      return;
    }
  }

  void EndTransfer(size_t index) {
    const Window window = transfers_[index].requestor;
    transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
    for (const Transfer& other : transfers_) {
      if (other.requestor == window) return;
    }
    XSelectInput(display_, window, NoEventMask);
  }

  void DropIdleTransfers() {
    const Clock::time_point now = Clock::now();
    for (size_t i = transfers_.size(); i-- > 0;) {
      if (now - transfers_[i].last > std::chrono::milliseconds(kTransferIdleMilliseconds)) EndTransfer(i);
    }
  }

  // ---- fetching from other programs ----

  // Reads and deletes our window's property whole; false when it is missing.
  bool TakeProperty(Atom& type, int& format, std::vector<uint8_t>& bytes, std::vector<long>& longs) {
    Atom actual = None;
    int actual_format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window_, property_, 0, 0, False, AnyPropertyType, &actual, &actual_format,
                           &items, &after, &data) != Success)
      return false;
    if (data != nullptr) XFree(data);
    if (actual == None) return false;
    data = nullptr;
    const long length = static_cast<long>((after + 3) / 4);
    if (XGetWindowProperty(display_, window_, property_, 0, length, True, AnyPropertyType, &actual, &actual_format,
                           &items, &after, &data) != Success)
      return false;
    type = actual;
    format = actual_format;
    bytes.clear();
    longs.clear();
    if (data != nullptr) {
      if (actual_format == 8) {
        bytes.assign(data, data + items);
      } else if (actual_format == 32) {
        // Xlib hands 32-bit items over as longs.
        const long* values = reinterpret_cast<const long*>(data);
        longs.assign(values, values + items);
      } else if (actual_format == 16) {
        bytes.assign(data, data + items * sizeof(short));
      }
      XFree(data);
    }
    return true;
  }

  // Converts the selection to the target into our property; false when the
  // owner refuses or does not answer in time.
  bool Convert(Atom target, std::vector<uint8_t>& bytes, std::vector<long>& longs) {
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
    XEvent hit;
    const Window window = window_;
    const Atom clipboard = clipboard_;
    if (!DispatchUntil(
            [&](const XEvent& e) {
              // The target too: a slow owner's late answer to an earlier
              // request is no answer to this one.
              return e.type == SelectionNotify && e.xselection.requestor == window &&
                     e.xselection.selection == clipboard && e.xselection.target == target;
            },
            &hit, kAnswerMilliseconds, false))
      return false;
    if (hit.xselection.property == None) return false;
    Atom type = None;
    int format = 0;
    if (!TakeProperty(type, format, bytes, longs)) return false;
    if (type != incr_) return true;
    // The owner sends the data in pieces, each after we delete the last one;
    // an empty piece ends it.
    std::vector<uint8_t> whole;
    const Atom property = property_;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(g_transfer_milliseconds.load());
    const size_t most = static_cast<size_t>(g_transfer_bytes.load());
    for (;;) {
      if (Clock::now() > deadline) return false;
      if (!DispatchUntil(
              [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property &&
                       e.xproperty.state == PropertyNewValue;
              },
              &hit, kAnswerMilliseconds, false))
        return false;
      std::vector<uint8_t> piece;
      std::vector<long> piece_longs;
      if (!TakeProperty(type, format, piece, piece_longs)) continue;
      if (piece.empty()) break;
      if (piece.size() > most - whole.size()) return false;
      whole.insert(whole.end(), piece.begin(), piece.end());
    }
    bytes = std::move(whole);
    longs.clear();
    return true;
  }

  void Fetch(Request& request) {
    request.ok = false;
    request.chosen.clear();
    // Asked of the server each time: another program may have taken the
    // selection a moment ago, before its clear event has reached us.
    const Window owner = XGetSelectionOwner(display_, clipboard_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (owner != window_) {
        owning_ = false;
        content_.reset();
      } else if (owning_ && content_ != nullptr) {
        request.ok = true;
        request.local = true;
        const auto it = content_->find(request.format);
        if (it != content_->end()) {
          request.chosen = "local";
          if (request.kind == Request::Kind::kFetch) request.data = it->second;
        }
        return;
      }
    }
    if (owner == None || request.candidates.empty()) {
      request.ok = true;  // an empty clipboard, or a format no other program offers
      return;
    }
    std::vector<uint8_t> ignored;
    std::vector<long> offered;
    if (!Convert(targets_, ignored, offered)) return;
    for (const std::string& name : request.candidates) {
      const Atom atom = Intern(name.c_str());
      bool listed = false;
      for (long value : offered) listed = listed || static_cast<Atom>(value) == atom;
      if (!listed) continue;
      if (request.kind == Request::Kind::kFind) {
        request.ok = true;
        request.chosen = name;
        return;
      }
      std::vector<long> longs;
      if (!Convert(atom, request.data, longs)) return;
      request.ok = true;
      request.chosen = name;
      return;
    }
    request.ok = true;  // none of the candidates is offered
  }

  std::mutex mutex_;
  std::condition_variable done_;
  std::thread thread_;
  std::deque<Request*> pending_;
  bool stop_ = false;
  bool owning_ = false;
  std::shared_ptr<const Content> content_;
  Time owned_since_ = CurrentTime;

  // The thread's own, once started.
  Display* display_ = nullptr;
  std::atomic<bool> lost_{false};
  Window window_ = None;
  int wake_[2] = {-1, -1};
  size_t piece_ = kLargestPiece;
  std::vector<Transfer> transfers_;
  std::map<ClipboardFormat, Atom> format_atoms_;
  Atom clipboard_ = None, targets_ = None, timestamp_ = None, incr_ = None, utf8_ = None, plain_utf8_ = None,
       rtf_ = None, png_ = None, bmp_ = None, tiff_ = None, property_ = None, time_property_ = None;
};

Server& TheServer() {
  static Server server;
  return server;
}

// The targets that can become a format, best first.
std::vector<std::string> CandidatesOf(ClipboardFormat format) {
  switch (format) {
    case kClipboardUnicodeText:
      return {"UTF8_STRING", "text/plain;charset=utf-8", "STRING"};
    case kClipboardDibV5:
      return {"image/png", "image/bmp"};
    case kClipboardTiff:
      return {"image/tiff"};
    default:
      break;
  }
  std::vector<std::string> candidates;
  if (format >= kFirstRegisteredClipboardFormat) {
    const std::string name = Utf8Name(ClipboardFormatName(format));
    if (!name.empty()) candidates.push_back(name);
    if (IsRichTextFormat(format)) candidates.insert(candidates.end(), {"text/rtf", "text/richtext"});
  }
  return candidates;
}

// The other program's data as the format holds it; empty when it cannot be.
std::vector<uint8_t> FormatFromTarget(ClipboardFormat format, const std::string& target, std::vector<uint8_t> data) {
  if (format == kClipboardUnicodeText) {
    return target == "STRING" ? clipboard_forms::UnicodeTextOfLatin1(data) : clipboard_forms::UnicodeTextOfUtf8(data);
  }
  if (format == kClipboardDibV5) {
    return target == "image/png" ? clipboard_forms::DibV5OfPng(data) : clipboard_forms::DibOfBmpFile(data);
  }
  if (IsRichTextFormat(format) && (data.empty() || data.back() != 0)) data.push_back(0);
  return data;
}

}  // namespace

bool ClearClipboard() { return SetClipboard({}); }

bool SetClipboard(const std::vector<ClipboardItem>& items) {
  auto content = std::make_shared<Content>();
  for (const ClipboardItem& item : items) (*content)[item.format] = item.bytes;
  Request request;
  request.kind = Request::Kind::kOwn;
  request.content = std::move(content);
  return TheServer().Run(request) && request.ok;
}

bool IsClipboardFormatAvailable(ClipboardFormat format) {
  Request request;
  request.kind = Request::Kind::kFind;
  request.format = format;
  request.candidates = CandidatesOf(format);
  return TheServer().Run(request) && request.ok && !request.chosen.empty();
}

ClipboardRead GetClipboardData(ClipboardFormat format, std::vector<uint8_t>& out) {
  Request request;
  request.kind = Request::Kind::kFetch;
  request.format = format;
  request.candidates = CandidatesOf(format);
  if (!TheServer().Run(request) || !request.ok) return ClipboardRead::kFailed;
  if (request.chosen.empty()) return ClipboardRead::kAbsent;
  if (request.local) {
    out = std::move(request.data);
    return ClipboardRead::kOk;
  }
  std::vector<uint8_t> converted = FormatFromTarget(format, request.chosen, std::move(request.data));
  if (converted.empty()) return ClipboardRead::kFailed;
  out = std::move(converted);
  return ClipboardRead::kOk;
}

void StopClipboard() { TheServer().Stop(); }

void SetClipboardTransferLimitsForTesting(int32_t milliseconds, int64_t bytes) {
  g_transfer_milliseconds = milliseconds > 0 ? milliseconds : kTransferMilliseconds;
  g_transfer_bytes = bytes > 0 ? bytes : kTransferBytes;
}

}  // namespace plat::x11
