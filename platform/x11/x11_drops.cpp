/*
 * Takes files dragged from other programs by answering the XDND messages sent to the program's
 * windows. The exchange runs as a small state machine over one shared record, g_drag: an enter
 * fills it, positions are answered from it, and a drop asks for the file list. The list arrives
 * later as a selection event, where it is read, turned into program paths and posted to the
 * window. Finish then tells the source the outcome and clears the record. Messages from a source
 * other than the recorded one are swallowed without effect.
 */
#include "platform/x11/x11_drops.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/drops.h"
#include "platform/native_path.h"
#include "platform/posix/native_call_path.h"
#include "platform/x11/x11_connection.h"

namespace plat::x11 {
namespace {

// Advertised on the windows and also the upper limit: a drag announcing a higher version is
// answered but refused.
constexpr long kVersion = 5;

// There is one drag at a time, and the all-zero value means none.
struct Drag {
  Window source = 0;
  Window target = 0;
  long version = 0;
  bool offers_uri_list = false;
  bool dropping = false;  // the list has been asked for
};
Drag g_drag;

Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The target goes into the first item so that the source knows which window answers. With an empty
// event mask the event goes to the client that created the source window.
void SendToSource(Display* display, Window source, const char* type, long l1, long l2, long l3, long l4,
                  Window target) {
  XEvent reply = {};
  reply.xclient.type = ClientMessage;
  reply.xclient.window = source;
  reply.xclient.message_type = Intern(display, type);
  reply.xclient.format = 32;
  reply.xclient.data.l[0] = static_cast<long>(target);
  reply.xclient.data.l[1] = l1;
  reply.xclient.data.l[2] = l2;
  reply.xclient.data.l[3] = l3;
  reply.xclient.data.l[4] = l4;
  XSendEvent(display, source, False, NoEventMask, &reply);
  XFlush(display);
}

void Finish(Display* display, bool accepted) {
  // XdndFinished came with version 2, so older sources are sent nothing. The record is cleared in
  // either case.
  if (g_drag.source != 0 && g_drag.version >= 2) {
    SendToSource(display, g_drag.source, "XdndFinished", accepted ? 1 : 0,
                 accepted ? static_cast<long>(Intern(display, "XdndActionCopy")) : 0, 0, 0, g_drag.target);
  }
  g_drag = Drag{};
}

// The types the source offers: three in the message, more in its XdndTypeList.
bool OffersUriList(Display* display, const XClientMessageEvent& enter) {
  const Atom uri_list = Intern(display, "text/uri-list");
  // With the low bit clear, the message itself holds up to three types, in items 2 to 4.
  if ((enter.data.l[1] & 1) == 0) {
    for (int i = 2; i < 5; ++i) {
      if (static_cast<Atom>(enter.data.l[i]) == uri_list) return true;
    }
    return false;
  }
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, static_cast<Window>(enter.data.l[0]), Intern(display, "XdndTypeList"), 0, 1024,
                         False, XA_ATOM, &type, &format, &items, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const long* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < items && !found; ++i) found = static_cast<Atom>(atoms[i]) == uri_list;
  }
  if (data != nullptr) XFree(data);
  return found;
}

// Reads in pieces of 65536 units of four bytes. A full piece is 262144 bytes, and dividing by 4
// moves the offset on by 65536. A missing property reports format 0 and ends the loop with nothing
// read.
std::string ReadWholeProperty(Display* display, Window window, Atom property) {
  std::string bytes;
  long offset = 0;
  for (;;) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, offset, 65536, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) != Success) {
      break;
    }
    if (data != nullptr && format == 8) bytes.append(reinterpret_cast<const char*>(data), items);
    if (data != nullptr) XFree(data);
    if (format != 8 || after == 0) break;
    offset += static_cast<long>(items / 4);
  }
  XDeleteProperty(display, window, property);
  return bytes;
}

std::string HostName() {
  // The last byte is never written, so the name is terminated even if it was cut.
  char name[256] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) return {};
  return name;
}

// Empty for a name the program's form can't hold exactly (a backslash in it, bytes
// that are no UTF-8): converted anyway, it would name another file.
std::u16string ProgramPath(const std::string& native) {
  std::u16string path;
  if (!posix::ProgramPathFromNative(native.c_str(), path)) return {};
  return path;
}

}  // namespace

void AcceptDrops(Window window) {
  Display* display = GetConnection();
  if (display == nullptr || window == 0) return;
  // Xlib expects items of format 32 as long, so the version must not be an int.
  const long version = kVersion;
  XChangeProperty(display, window, Intern(display, "XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
}

// Returns true for every drag message, including those it ignores, so false means that the event
// is something else.
bool HandleDndClientMessage(const XClientMessageEvent& event) {
  Display* display = GetConnection();
  if (display == nullptr || event.format != 32) return false;
  const Atom type = event.message_type;
  const Window source = static_cast<Window>(event.data.l[0]);
  if (type == Intern(display, "XdndEnter")) {
    // A new enter replaces whatever was recorded, even a drop still waiting for its list.
    g_drag = Drag{};
    g_drag.source = source;
    g_drag.target = event.window;
    g_drag.version = (event.data.l[1] >> 24) & 0xFF;
    g_drag.offers_uri_list = g_drag.version <= kVersion && OffersUriList(display, event);
    return true;
  }
  if (type == Intern(display, "XdndPosition")) {
    // Once the list has been asked for, the decision is made and later positions get no answer.
    if (source != g_drag.source || g_drag.dropping) return true;
    const bool accept = g_drag.offers_uri_list && FindWindow(event.window) != nullptr;
    // Accepted as a copy whatever the source proposed; no rectangle, so
    // every move is reported.
    SendToSource(display, source, "XdndStatus", accept ? 1 : 0, 0, 0,
                 accept ? static_cast<long>(Intern(display, "XdndActionCopy")) : 0, event.window);
    return true;
  }
  if (type == Intern(display, "XdndLeave")) {
    if (source == g_drag.source) g_drag = Drag{};
    return true;
  }
  if (type == Intern(display, "XdndDrop")) {
    if (source != g_drag.source) return true;
    if (!g_drag.offers_uri_list || FindWindow(event.window) == nullptr) {
      Finish(display, false);
      return true;
    }
    // HandleDndSelectionNotify reacts only while this is set. The record is kept until then,
    // because the answer comes as a separate event.
    g_drag.dropping = true;
    // Version 0 sends no time with the drop, so the current time is used instead.
    const Time time = g_drag.version >= 1 ? static_cast<Time>(event.data.l[2]) : CurrentTime;
    XConvertSelection(display, Intern(display, "XdndSelection"), Intern(display, "text/uri-list"),
                      Intern(display, "TINTORA_XDND_DROP"), event.window, time);
    XFlush(display);
    return true;
  }
  return false;
}

// Returns false unless a drop is pending and both window and selection match, which leaves other
// selection events to their own handlers.
bool HandleDndSelectionNotify(const XSelectionEvent& event) {
  Display* display = GetConnection();
  if (display == nullptr || !g_drag.dropping || event.requestor != g_drag.target ||
      event.selection != Intern(display, "XdndSelection")) {
    return false;
  }
  std::vector<std::u16string> paths;
  // Only the property the drop was asked into is read (and deleted): any
  // client may send this event, naming any property of our window.
  if (event.property == Intern(display, "TINTORA_XDND_DROP")) {
    const std::string list = ReadWholeProperty(display, event.requestor, event.property);
    for (const std::string& native : LocalPathsOfUriList(list, HostName())) {
      std::u16string path = ProgramPath(native);
      if (!path.empty()) paths.push_back(std::move(path));
    }
  }
  // Decided before the post, which moves the paths away. An empty list, or one with no usable
  // name, ends the drag as refused.
  const bool accepted = !paths.empty();
  if (accepted) (void)PostDroppedFiles(FindWindow(event.requestor), std::move(paths));
  Finish(display, accepted);
  return true;
}

// Forgets the drag without a word to the source.
void ResetDnd() { g_drag = Drag{}; }

}  // namespace plat::x11
