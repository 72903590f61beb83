#pragma once
// Test support: a drag source on an X connection of its own, speaking XDND to
// a window as a file manager does: it owns the XdndSelection and answers the
// window's requests for the dragged list (text/uri-list). Only tests include
// this.
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/testing/selection_answer.h"

namespace plat::testing {

class XdndDragSource {
 public:
  XdndDragSource() : display(XOpenDisplay(nullptr)) {
    if (display == nullptr) return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, Atom("XdndSelection"), window, CurrentTime);
    XSync(display, False);
  }
  ~XdndDragSource() {
    if (display == nullptr) return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  XdndDragSource(const XdndDragSource&) = delete;
  XdndDragSource& operator=(const XdndDragSource&) = delete;

  ::Atom Atom(const char* name) { return XInternAtom(display, name, False); }
  void Send(Window target, const char* type, long l1, long l2, long l3, long l4) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = Atom(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(window);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XSync(display, False);
  }
  // Answers the requests for the list that are waiting; true once a reply of
  // the type has come (into *reply).
  bool Serve(const char* reply_type, XClientMessageEvent* reply) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        const XSelectionRequestEvent& request = event.xselectionrequest;
        ::Atom property = None;
        if (request.target == Atom("text/uri-list")) {
          XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
          property = request.property;
        }
        AnswerSelectionRequest(display, request, property);
        XSync(display, False);
      } else if (event.type == ClientMessage && event.xclient.message_type == Atom(reply_type)) {
        *reply = event.xclient;
        return true;
      }
    }
    return false;
  }
  // Serve until the reply comes, another process's window answering in its
  // own time; false when it has not within the time.
  bool AwaitReply(const char* reply_type, XClientMessageEvent* reply, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Serve(reply_type, reply)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // The whole drag of the list onto the window, dropped at the point; true
  // once the window says it took the files.
  bool Drop(Window target, const std::string& uri_list, int x, int y) {
    list = uri_list;
    Send(target, "XdndEnter", 5L << 24, static_cast<long>(Atom("text/uri-list")), 0, 0);
    Send(target, "XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime,
         static_cast<long>(Atom("XdndActionCopy")));
    XClientMessageEvent reply = {};
    if (!AwaitReply("XdndStatus", &reply, std::chrono::seconds(30)) || (reply.data.l[1] & 1) == 0) return false;
    Send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    return AwaitReply("XdndFinished", &reply, std::chrono::seconds(30)) && (reply.data.l[1] & 1) == 1;
  }

  Display* display;
  Window window = 0;
  std::string list;
};

}  // namespace plat::testing
