/*
 * Free functions that keep no state of their own. Some turn numbers, colours and command ids into
 * strings, records and words; the others act on a widget handed in or wait on the application's
 * mouse button. The widget functions find the type they need with dynamic_cast and leave a widget
 * of another kind as it is. StringPlusNumber builds on StringFromNumber, and the two colour
 * functions convert in opposite directions between an ARGB word and floats from 0 to 1.
 */
#include "app/ui/panes/pane_helpers.h"

#include <cmath>

#include "app/ui/command_table.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_manager.h"
#include "framework/core/colour_space.h"
#include "framework/core/stepped_value.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/ui/app_base.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "platform/clock.h"

void SetWidgetColourBlackWhite(CWidget* widget, int32_t mode) {
  CCoWidget* coloured = dynamic_cast<CCoWidget*>(widget);
  // A dynamic_cast of null is null, so this test covers a missing widget as well as one of another
  // type.
  if (coloured == nullptr || (mode != 0 && mode != 1)) return;
  const uint32_t wanted = mode == 0 ? 0xFF000000u : 0xFFFFFFFFu;
  uint32_t colour = 0;
  coloured->GetColour(&colour);
  if (colour != wanted) coloured->SetColour(wanted, 0);
}

void InstallHoverFade(CWidget* holder, HeartbeatHandler fade) {
  if (holder == nullptr) return;
  auto* step = new CTimeStep(0.0f, 0.0f, 1.0f, 1.0f, 1);
  if (step == nullptr) return;
  holder->SetUserObject(0, step);
  // Reading the slot back tells whether the holder took the step. If not, the step is destroyed
  // here and no handler is set, as the handler would find no step to read.
  if (holder->GetUserObject(0) != step) {
    step->destroy(1);
    return;
  }
  holder->SetHeartbeatHandler(fade, nullptr);
}

void ShowPresetPicture(CWidget* widget, const CTN3ToolPreset* preset, uint32_t tool_command) {
  auto* picture = dynamic_cast<CImWidget*>(widget);
  if (picture == nullptr) return;
  const CImage* image = preset != nullptr ? preset->GetIcon() : nullptr;
  if (image == nullptr) {
    // The preset's own tool wins over tool_command, which counts only when there is no preset at
    // all.
    const uint32_t command = preset != nullptr ? static_cast<uint32_t>(preset->GetTool()) : tool_command;
    const uint32_t image_id = command != kNoCommand ? GetCommandImageId(command) : kNoCommand;
    if (image_id != 0 && image_id != kNoCommand) image = LoadImageResource(static_cast<int32_t>(image_id), nullptr, nullptr);
  }
  // Without a picture to show the frame stays empty.
  const bool shown = image != nullptr && picture->GetImage() != nullptr &&
                     CopyImageInto(picture->GetImage(), const_cast<CImage*>(image), 0) == kResultSuccess;
  picture->SetVisible(shown ? 1 : 0, 0);
  picture->InvalidateFrame(0);
}

vCString StringFromNumber(uint32_t number) {
  char16_t digits[11];
  int32_t at = 10;
  digits[at] = 0;
  // Digits are written from the back: 305 stores 5, 0, 3 and leaves at on 7. The test stands at
  // the end so that 0 still writes one digit, and 4294967295 fills all ten places before the
  // terminator.
  do {
    digits[--at] = static_cast<char16_t>(u'0' + number % 10);
    number /= 10;
  } while (number != 0);
  return vCString(digits + at);
}

vCString StringPlusNumber(const vCString& text, uint32_t number) { return text + StringFromNumber(number); }

vCString ConcatTextAndString(const char16_t* text, const vCString& string) {
  if (text == nullptr || text[0] == 0) return string;
  return vCString(text) + string;
}

WidgetLayoutSpec& ClearPositionSpec(WidgetLayoutSpec& spec) {
  spec = WidgetLayoutSpec{};
  return spec;
}

ColourRecord ColourRecordOfArgb(uint32_t argb) {
  ColourRecord record;
  record.red = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
  record.green = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
  record.blue = static_cast<float>(argb & 0xFFu) / 255.0f;
  RGBToHLS(record.red, record.green, record.blue, &record.hue, &record.lightness, &record.saturation);
  // The word's own alpha byte is dropped: 0x00FF0000 gives an opaque red.
  record.alpha = 1.0f;
  return record;
}

uint32_t OpaqueArgbOf(const ColourRecord& record) {
  auto byte = [](float v) {
    const long b = std::lround(v * 255.0f);
    return static_cast<uint32_t>(b < 0 ? 0 : (b > 255 ? 255 : b));
  };
  return 0xFF000000u | byte(record.red) << 16 | byte(record.green) << 8 | byte(record.blue);
}

vCString CommandLabelText(uint32_t command) {
  CTN3UIManager* ui = GetAppUIManager();
  vCStringTable* table = ui != nullptr ? ui->GetStringTable() : nullptr;
  vCString text;
  if (table != nullptr) table->GetString(text, command, 0);
  // A string that starts with % counts as no label, here and in the second lookup.
  if (text.GetLength() > 0 && text[0] != u'%') return text;
  GetResourceString(text, command, 0);
  return text.GetLength() > 0 && text[0] == u'%' ? vCString() : text;
}

bool PressHeldPast(uint32_t milliseconds) {
  CAppBase* app = GetApp();
  if (app == nullptr) return false;
  // The time runs from this call, not from the moment the button went down.
  const uint32_t pressed = plat::MillisecondClock();
  while (app->IsPrimaryButtonDown() != 0) {
    if (plat::MillisecondClock() - pressed > milliseconds) return true;
    if (app->YieldToMessages(1) != kResultSuccess) break;
  }
  return false;
}
