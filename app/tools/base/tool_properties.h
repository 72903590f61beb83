#pragma once
// How the rest of the program reads and changes a tool: its property
// descriptors and ids, and the messages a tool answers and sends.
//
// A property id is also the string id of the property's label. Its value
// travels as a float everywhere: a switch as 0.0 or 1.0, a choice as the
// choice's index.
#include <cstdint>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/canvas/canvas_stroke_services.h"
#include "framework/core/cmd_target.h"

// What the tool-settings pane builds for a property. A choice names its
// choices by the text list listResource; the pane shows a choice whose list
// has more than 6 entries as kind 7.
enum : int32_t {
  kToolPropertyToggle = 2,
  kToolPropertyChoice = 4,
  kToolPropertySlider = 5,
  kToolPropertySize = 6,  // every tool lists its size property with it
  kToolPropertyWideChoice = 7,
  kToolPropertyTextSize = 8,
  kToolPropertyListedChoice = 12,
  kToolPropertyFontChoice = 13,
  kToolPropertySeparator = 14,  // with the id kPropertySeparator: a separator line
};

// Ids every tool shares. Each tool's own ids and their meanings are the tool's.
// The size is the canvas's kPropertyToolSize.
enum : uint32_t {
  kPropertyPressure = 0xB2D05E34,  // most tools: the second parameter
  kPropertyBlendMode = 0xB2D05E47,   // a choice of 23 from text list 50144
  kPropertyBlendOpacity = 0xB2D05E65,
  kPropertyBrushAngle = 0xB2D05E49,
  kPropertyToolValue = 0xB2D05E4A,   // also a message id, as the property messages
  kPropertyOptionSwitch = 0xB2D05E66,  // the move, rotate and zoom tools' switch
  kPropertyTransformOverlay = 0xB2D0609B,
  kPropertyTransformMode = 150152,
  kPropertySeparator = 0xFFFFFFFF,
};

// Text lists that name the choices.
inline constexpr int32_t kTextListBlendModes = 50144;

// One property as a tool lists it, made with the allocation hooks by its
// ListProperties; the caller owns it and deletes it.
class CToolProperty : public vCBaseObject {
 public:
  CToolProperty() = default;
  CToolProperty(uint32_t propertyId, int32_t propertyKind, int32_t choices = 0, int32_t list = 0, int32_t second = 0)
      : id(propertyId), kind(propertyKind), count(choices), listResource(list), secondResource(second) {}
  virtual ~CToolProperty() = default;

  uint32_t id = 0;
  int32_t kind = 0;
  int32_t count = 0;         // the number of choices of a choice, else 0
  int32_t listResource = 0;  // the text list that names the choices, else 0
  int32_t secondResource = 0;
};

// The caller's list that ListProperties appends to.
using ToolPropertyList = vCArray<CToolProperty*>;
// Deletes every descriptor of the list and empties it.
void FreeToolProperties(ToolPropertyList* list);
// Appends a new descriptor: 0, or 5 when memory runs out.
ResultCode AddToolProperty(ToolPropertyList* list, uint32_t id, int32_t kind, int32_t count = 0,
                           int32_t listResource = 0, int32_t secondResource = 0);

// ---- messages ----
// A tool's HandleMessage takes (id, sender, parameter, second parameter, set
// flag): set non-zero changes a value, 0 asks for it into the record the
// parameter points to. The property messages carry a ToolPropertyPair, the
// size messages a float.
enum : uint32_t {
  kMessageToolEnabled = 0xFF000012,          // to the UI manager: the tool's enabled value changed
  kMessageToolChanged = 0xFF000013,          // the tool's settings changed
  kMessageToolMinimumSize = 0xFF000015,      // into a float: the smallest size in pixels
  kMessageToolMaximumSize = 0xFF000016,      // into a float: the largest size in pixels
  kMessageListToolProperties = 0xFF001075,   // into the caller's ToolPropertyList
  kMessageToolPropertyValue = 0xFF001078,    // a ToolPropertyPair, as kMessageToolProperty
  kMessageResetTool = 0xFF001079,
  kMessageToolPropertiesChanged = 0xFF00107A,  // to the UI manager: (sender, property id)
  kMessageToolSettingsApplied = 0xFF00110D,    // to the UI manager
  kMessageToolSettingChanging = 0xFF001120,    // to the UI manager, with the tool: a setting is about to change
  kMessagePigmentColours = 0xFF001142,         // nine ARGB words
  kMessagePigmentMixing = 0xFF001143,          // an int32: the pigment-mixing switch
  kMessageScriptStateChanged = 0xFF00117A,     // the new script state, its high word
  kMessageSymmetryType = 0xFF00117F,           // to the backbone, into an int32
  kMessageColourSettingsChanged = 0xFF001186,  // the tool's settings changed
  kMessageToolModulation = 0xFF0011A5,         // a ToolModulationQuery
};

// The record of kMessageToolModulation: the tool it is meant for, the row
// and property of the entry and its amount (-2.0 answers "no entry").
struct ToolModulationQuery {
  int32_t toolId = 0;
  int32_t row = 0;
  uint32_t propertyId = 0;
  float amount = 0.0f;
};

// An answer of a modulation lookup that means "no entry": any value not
// above it.
inline constexpr float kNoModulation = -2.0f;
