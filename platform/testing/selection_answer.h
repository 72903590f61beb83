#pragma once
// Test support: the answer a selection owner sends to a request, naming the
// property the data was put in (None for a refusal). The caller flushes or
// syncs as its own loop needs. Only tests include this.
#include <X11/Xlib.h>

namespace plat::testing {

inline void AnswerSelectionRequest(Display* display, const XSelectionRequestEvent& request, Atom property) {
  XEvent notify = {};
  notify.xselection.type = SelectionNotify;
  notify.xselection.requestor = request.requestor;
  notify.xselection.selection = request.selection;
  notify.xselection.target = request.target;
  notify.xselection.time = request.time;
  notify.xselection.property = property;
  XSendEvent(display, request.requestor, False, NoEventMask, &notify);
}

}  // namespace plat::testing
