#pragma once
// Widgets built from the framework resource files: positioning at a widget's
// entry, reading its data block by its class, and building the children the
// block names through the widget factory, which maps a type tag to its class.
//
// Main thread only.
#include <cstdint>

#include "framework/core/resource_file.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/ui/widget_data_block.h"

class CCoWidget;
class CWidget;
class CWidgetEffectBase;
class ResourceFileIndex;
class vCStream;

// Finds the widget's entry (its own type tag and the id or name; a null
// stream, or the main resource file, means the main file with its index),
// gives the widget the entry's id and name, and loads its data block. The
// seek's error is answered as it is (22 when there is no such entry).
ResultCode CreateFromResource(CWidget& widget, int32_t id, vCStream* stream, ResourceFileIndex* index);
ResultCode CreateFromResourceName(CWidget& widget, const vCString& name, vCStream* stream, ResourceFileIndex* index);

// Reads the data block at the stream's position with the chunk parser of the
// widget's class, then builds its children from the same stream. A failure is
// reported and answered; children built before it stay attached.
ResultCode LoadDataBlock(CWidget& widget, vCStream& stream);
// The steps every class's LoadDataBlock shares: the block through the class's
// chunk parser, then the children it names ("Error constructing widget
// hierarchy." reported when one fails).
ResultCode ReadBlockAndChildren(CWidget& widget, vCStream& stream, CDataBlockChunkParser& parser,
                                CWidgetDataHolder& holder);

// The chunks every widget knows. A failed payload read is reported (23 and
// the chunk's message) and answered; an unknown tag is reported and answers 6.
ResultCode ParseWidgetChunk(CWidget& widget, uint32_t tag, vCStream& block, CWidgetDataHolder& holder);
// The composite widget's chunks (its colour and its effects), then those of
// every widget.
ResultCode ParseCoWidgetChunk(CCoWidget& widget, uint32_t tag, vCStream& block, CWidgetDataHolder& holder);

// Creates each child the holder names, in order, through the factory with
// this widget as parent (so the last one named ends in front). The first
// child that cannot be made is reported (24, its name) and answers 23.
ResultCode BuildChildren(CWidget& widget, CWidgetDataHolder& holder, vCStream* stream);

// Reads an effect description ('shad', 'glow', 'ctot', 'grdf', 'brde'; 'txtr'
// has no fields) and attaches the effect to the owner; without an owner the
// effect is handed back unattached. Null, reported, when it cannot
// (effect_descriptions.cpp).
CWidgetEffectBase* ParseWidgetEffect(uint32_t tag, CWidget* owner, vCStream* stream);

// The factory: a widget of the class of the type tag, created from its entry
// of that name in the stream (null: the main resource file), and added to the
// parent when there is one. Null, reported, when the name is empty, the tag is
// no class of the factory's, the creation fails or the parent refuses it.
// A hierarchy that would never end is refused as a damaged block (23
// reported): an entry already being built further up (a widget naming itself
// or a cycle of widgets), a chain of more than 32 entries, or more than 16384
// widgets in one build.
CWidget* CreateWidgetByType(const vCString& name, uint32_t type_tag, CWidget* parent, vCStream* stream);
// The type tag of the first entry with that name, then CreateWidgetByType
// without a parent, from the main resource file. Null without a message when
// no entry has the name.
CWidget* CreateWidgetByName(const vCString& name, vCStream* stream);

// Widget classes of the libraries above this one (the text widgets) join the
// factory here when the program starts: a constructor from an entry name, and
// the text the factory reports when it answers null. A tag registered again
// takes the new constructor; 5 when the table cannot grow.
using WidgetClassConstructor = CWidget* (*)(const vCString& name, vCStream* stream);
ResultCode RegisterWidgetClass(uint32_t type_tag, WidgetClassConstructor constructor, const char16_t* failure);

// A new widget of class W made from its entry of that name (the class's own
// type, W's LoadDataBlock); null, the half-made widget deleted, on failure.
template <typename W>
W* NewWidgetFromEntryByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  W* widget = new W;
  if (widget == nullptr) return nullptr;
  const ResourceSource source = ChooseResourceSource(stream, index);
  ResultCode code = LocateResourceByName(*widget, widget->GetTypeTag(), name, source);
  if (code == kResultSuccess) code = widget->LoadDataBlock(*source.stream);
  if (code != kResultSuccess) {
    delete widget;
    return nullptr;
  }
  return widget;
}

// Creation helpers of the plain and the composite widget: a new widget made
// from its entry, or null (the half-made widget deleted).
CWidget* NewWidget(int32_t id, vCStream* stream, ResourceFileIndex* index);
CWidget* NewWidgetByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);
CCoWidget* NewCoWidget(int32_t id, vCStream* stream, ResourceFileIndex* index);
CCoWidget* NewCoWidgetByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);
