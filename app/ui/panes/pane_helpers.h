#pragma once
// Small helpers the panes, their controls and the script panes share. Others
// live with the types they work on: FitWidgetText (app/ui/fit_widget_text.h),
// GetRectCentre, GetRectBottomLeft and SubtractPoint (framework/core/geometry.h),
// vCFRef::Assign (framework/core/path.h), CTimeTrack::GetCurrentValue
// (framework/ui/time_track.h). A path's name is vCFPath::ExtractName, the
// removal of one array element vCArray::RemoveAt, and a shadow's radius and
// its outside-only word are set with CWidgetEffectShadow::SetRadius and
// SetKnockOut, each re-applied through the widget that owns the effect.
#include <cstdint>

#include "framework/core/colour_record.h"
#include "framework/core/wide_string.h"

class CTN3ToolPreset;
class CWidget;
using HeartbeatHandler = int32_t (*)(void* context, CWidget* widget);
struct WidgetLayoutSpec;

// Mode 0 makes a coloured widget opaque black, mode 1 opaque white, each only
// when its colour differs and without redraw; any other mode, and a widget
// that is not a coloured one, change nothing.
void SetWidgetColourBlackWhite(CWidget* widget, int32_t mode);

// The number's decimal digits, read as unsigned: no sign, leading zeros,
// blanks or separators. Empty when memory runs out.
vCString StringFromNumber(uint32_t number);
// The text followed by the number's digits.
vCString StringPlusNumber(const vCString& text, uint32_t number);
// The text (null or empty: none) followed by the string.
vCString ConcatTextAndString(const char16_t* text, const vCString& string);

// The colour record of an ARGB word (opaque, its hue, lightness and
// saturation worked out), and the opaque ARGB word of a record's red, green
// and blue, each rounded and held to 0..255.
ColourRecord ColourRecordOfArgb(uint32_t argb);
uint32_t OpaqueArgbOf(const ColourRecord& record);
// A command's label as the menus show it: the UI manager's strings first,
// then the application's; empty when neither has it.
vCString CommandLabelText(uint32_t command);

// The holder of buttons that fade under the pointer: a time step standing at
// 0 (one unit a millisecond) as its user object 0, and the handler (without
// context) as its heartbeat, which reads the step. Nothing without a holder;
// without memory for the step the buttons stay as they are.
void InstallHoverFade(CWidget* holder, HeartbeatHandler fade);

// A preset's picture in an image widget: the preset's icon, else the image
// of its tool's command; without a preset the image of the tool command given
// (0xFFFFFFFF: none). Scaled into the widget's image; the widget is hidden
// when there is nothing to show.
void ShowPresetPicture(CWidget* picture, const CTN3ToolPreset* preset, uint32_t tool_command);

// Whether the press of the primary button now under way lasts longer than
// the time, messages handled meanwhile: a swatch held so long floats a colour
// picker, one let go sooner is a click. False without an application.
bool PressHeldPast(uint32_t milliseconds);

// Every value 0 and every flag clear, as a new widget's; the record itself.
WidgetLayoutSpec& ClearPositionSpec(WidgetLayoutSpec& spec);
