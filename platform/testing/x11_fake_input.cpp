/*
 * Plays key, button and motion events into the X server through the XTest extension, and reads
 * back the cursor the server shows as straight ARGB pixels. The input calls share one check of the
 * display and return false without a connection or the extension. Each event is followed by XSync,
 * so the server has processed the request by the time the call returns.
 */
#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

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

// The name becomes a keysym and then the code of a physical key, so "a" and "A" usually press the
// same key and Shift needs a call of its own. An unknown name, or a symbol no key carries, gives
// code 0 and sends nothing.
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

bool ReadShownCursorForTesting(ShownCursorForTesting* out) {
  Display* display = x11::GetConnection();
  if (display == nullptr || out == nullptr) return false;
  int event_base = 0;
  int error_base = 0;
  if (!XFixesQueryExtension(display, &event_base, &error_base)) return false;
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == nullptr) return false;
  out->width = cursor->width;
  out->height = cursor->height;
  out->hot_x = cursor->xhot;
  out->hot_y = cursor->yhot;
  out->pixels.assign(static_cast<size_t>(cursor->width) * cursor->height, 0u);
  // The server answers premultiplied pixels in longs; the test compares
  // straight ones.
  for (size_t i = 0; i < out->pixels.size(); ++i) {
    const uint32_t pixel = static_cast<uint32_t>(cursor->pixels[i]);
    const uint32_t alpha = pixel >> 24;
    uint32_t straight = pixel & 0xFF000000u;
    for (const int shift : {0, 8, 16}) {
      const uint32_t v = (pixel >> shift) & 0xFFu;
      // Divides the alpha out with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha
      // 0 must not reach the division, and the cap keeps a colour larger than its alpha within 8
      // bits.
      const uint32_t s = alpha == 0 ? 0 : std::min<uint32_t>(255u, (v * 255u + alpha / 2) / alpha);
      straight |= s << shift;
    }
    out->pixels[i] = straight;
  }
  XFree(cursor);
  return true;
}

}  // namespace plat
