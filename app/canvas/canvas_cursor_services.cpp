/*
 * Keeps the current cursor services in one unowned pointer, which starts at a do-nothing object
 * and returns to it on null.
 */
#include "app/canvas/canvas_cursor_services.h"

namespace {

class AbsentCursorServices final : public CCanvasCursorServices {};

AbsentCursorServices g_absent;
CCanvasCursorServices* g_services = &g_absent;

}  // namespace

CCanvasCursorServices* GetCanvasCursorServices() { return g_services; }
void SetCanvasCursorServices(CCanvasCursorServices* services) {
  g_services = services != nullptr ? services : &g_absent;
}
