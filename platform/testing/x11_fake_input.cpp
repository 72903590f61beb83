#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/testing/fake_input.h"
#include "platform/x11/x11_connection.h"

namespace plat {
namespace {

Display* TestDisplay() {
  Display* display = x11::GetConnection();
  if (display == nullptr) return nullptr;
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XTestQueryExtension(display, &event_base, &error_base, &major, &minor) ? display : nullptr;
}

}  // namespace

bool SetKeyForTesting(const std::string& keysym_name, bool down) {
  Display* display = TestDisplay();
  if (display == nullptr) return false;
  const KeySym symbol = XStringToKeysym(keysym_name.c_str());
  const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
  if (code == 0) return false;
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XSync(display, False);
  return true;
}

bool MovePointerForTesting(int32_t x, int32_t y) {
  Display* display = TestDisplay();
  if (display == nullptr) return false;
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XSync(display, False);
  return true;
}

bool ClickForTesting(uint32_t button) { return SetButtonForTesting(button, true) && SetButtonForTesting(button, false); }

bool SetButtonForTesting(uint32_t button, bool down) {
  Display* display = TestDisplay();
  if (display == nullptr) return false;
  XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
  XSync(display, False);
  return true;
}

}  // namespace plat
