#pragma once
// The strip of three guide buttons over the canvas, which the pods and the
// workbench each show: a push button in each of the strip's children
// (155461, 155462 and 155463, with the data 155465, 155467 and 155466, the
// marks they show), kept by its child in user object 1, whose presses go to
// the front document's guides: the guide manager drags guides out of the
// buttons.
//
// Main thread only.
#include <cstdint>

#include "framework/core/geometry.h"

class CTN2Control;
class CWidget;
class vCCmdTarget;

namespace guide_buttons {
inline constexpr int32_t kStripResource = 155460;
inline constexpr int32_t kButtonCount = 3;
inline constexpr int32_t kButtonSlot = 1;
}  // namespace guide_buttons

// The strip's buttons, attached with the target, their presses let through
// the strip and its ancestors (the strip must have its parent by then); a
// child the layout lacks or a button that cannot be attached is passed over.
void AttachGuideButtons(CWidget* strip, vCCmdTarget* target);
// The push button of the strip's button index (0 to 2), null without one.
CTN2Control* GuideButtonControl(CWidget* strip, int32_t index);
// A guide button's press handler: the press, each move of the pointer while
// the button is held and the release go to the front document's guide
// manager with the button's id and the point in the root backdrop.
int32_t GuideButtonHandler(void* context, CWidget* widget, CWidget** out, Point point);
