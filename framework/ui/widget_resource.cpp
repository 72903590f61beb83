/*
 * Builds widgets from the entries of a resource file. An entry is located by id or name, its data
 * block is read chunk by chunk into the widget and a holder, and the children collected in the
 * holder are then made by the factory, which loads each of them the same way. This recursion is
 * kept in bounds by g_build, a global record of the entries under construction, so only one thread
 * may build at a time. Failures are reported where they are noticed and again by the levels above,
 * and a widget whose loading fails is deleted.
 */
#include "framework/ui/widget_resource.h"

#include "framework/core/error_report.h"
#include "framework/core/resource_file.h"
#include "framework/core/stream.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/backdrop_description.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"

namespace {

// The chunk parser of a load, by the widget's class.
class WidgetChunks : public CDataBlockChunkParser {
 public:
  explicit WidgetChunks(CWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    return ParseWidgetChunk(widget_, tag, block, holder);
  }

 private:
  CWidget& widget_;
};

// Same shape as the parser for plain widgets, but starts at the CoWidget tags; ParseCoWidgetChunk
// passes on what it does not know.
class CoWidgetChunks : public CDataBlockChunkParser {
 public:
  explicit CoWidgetChunks(CCoWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    return ParseCoWidgetChunk(widget_, tag, block, holder);
  }

 private:
  CCoWidget& widget_;
};

class ImWidgetChunks : public CDataBlockChunkParser {
 public:
  explicit ImWidgetChunks(CImWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    // The cast is unchecked. It holds because CImWidget::LoadDataBlock, which makes this parser,
    // hands a CImWidgetDataHolder to the same read; any other holder here would be undefined
    // behaviour.
    return widget_.ParseChunk(tag, block, static_cast<CImWidget::CImWidgetDataHolder&>(holder));
  }

 private:
  CImWidget& widget_;
};

// The mask bit of a handler chunk, or 0.
uint32_t MaskBitOf(uint32_t tag) {
  // Down and up tags of one key or button group share a bit, so if a block holds both, the one
  // read last decides. Zero tells ParseWidgetChunk that the tag is not a mask chunk.
  switch (tag) {
    case MakeTypeTag("kydn"):
    case MakeTypeTag("kyup"):
      return kMaskKeys;
    case MakeTypeTag("timr"):
      return kMaskTimer;
    case MakeTypeTag("hrtb"):
      return kMaskHeartbeat;
    case MakeTypeTag("msmv"):
      return kMaskMouseMove;
    case MakeTypeTag("lbdn"):
    case MakeTypeTag("lbup"):
      return kMaskLeft;
    case MakeTypeTag("mbdn"):
    case MakeTypeTag("mbup"):
      return kMaskMiddle;
    case MakeTypeTag("rbdn"):
    case MakeTypeTag("rbup"):
      return kMaskRight;
    case MakeTypeTag("mswh"):
      return kMaskWheel;
    default:
      return 0;
  }
}

// "Widget <tag>." for the chunks whose message is their own tag.
vCString TagMessage(uint32_t tag) {
  // The tag's characters are taken from the highest byte down, and the closing zero ends the text
  // for the string's constructor.
  const char16_t text[] = {u'W', u'i', u'd', u'g', u'e', u't', u' ', static_cast<char16_t>((tag >> 24) & 0xFF),
                           static_cast<char16_t>((tag >> 16) & 0xFF), static_cast<char16_t>((tag >> 8) & 0xFF),
                           static_cast<char16_t>(tag & 0xFF), u'.', 0};
  return vCString(text);
}

ResultCode ReadFloat(vCStream& block, float& out, const char16_t* detail) { return ReadChunkFloat(block, out, detail); }

// The size rule of 'xszr' and 'yszr': 1 relative, 2 inset, 0 clears the
// relative rule, anything else both.
void ApplySizeRule(uint32_t mode, int32_t& relative, int32_t& inset) {
  // Each mode touches only what it names, so the result depends on what was set before: 1 followed
  // by 2 leaves both flags at 1, a following 0 leaves the inset alone at 1, and a 3 clears both.
  if (mode == 1) {
    relative = 1;
  } else if (mode == 2) {
    inset = 1;
  } else if (mode == 0) {
    relative = 0;
  } else {
    relative = 0;
    inset = 0;
  }
}

// The entries whose widgets the factory is building, outermost first. A child
// that names one of them would be built inside itself until the stack runs
// out; a chain deeper than any layout, or children named over and over at
// every level, is a damaged file too, which would take the stack or the time.
constexpr int32_t kMaxHierarchyDepth = 32;
// The depth limit alone would not do: an entry with two children, repeated over 32 levels, already
// asks for about four billion widgets. This caps one outermost build at 16384.
constexpr int32_t kMaxHierarchyWidgets = 1 << 14;

// An entry is known by stream, tag and name together, so the same name under another tag is a
// different entry. The pointers own nothing: the name must stay alive until the entry leaves the
// chain.
struct EntryInBuild {
  const vCStream* stream;
  uint32_t tag;
  const vCString* name;
};

struct HierarchyBuild {
  EntryInBuild chain[kMaxHierarchyDepth];
  // The slots below depth are in use, and depth is also the index of the next free one.
  int32_t depth = 0;
  // Calls of BuildChildren and of the factory under way: the outermost one
  // starts the widget count.
  int32_t nesting = 0;
  // Counts entries entered since the outermost call began. It does not fall when an entry is left,
  // so siblings add up as well as descendants.
  int32_t widgets = 0;
};

// Shared by nested calls that pass nothing to each other: the recursion runs through the widgets'
// own loaders, which have no parameter for it.
HierarchyBuild g_build;

// Keeps the build's nesting for the length of one call.
class BuildScope {
 public:
  BuildScope() {
    // Only the outermost scope resets the count. A reset in a nested one would let a wide
    // hierarchy start over at every level and never meet the limit.
    if (g_build.nesting++ == 0) g_build.widgets = 0;
  }
  ~BuildScope() { --g_build.nesting; }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
};

// The entry joins the chain unless it is in it already or the build has gone
// too deep or too wide; a refusal is reported as a damaged block.
bool EnterEntry(const vCStream* stream, uint32_t tag, const vCString& name) {
  const char16_t* refusal = nullptr;
  // Walks the whole chain and not just the last entry, so that a cycle over several entries, such
  // as A naming B and B naming A, is found too.
  for (int32_t i = 0; i < g_build.depth && refusal == nullptr; ++i) {
    const EntryInBuild& entry = g_build.chain[i];
    if (entry.stream == stream && entry.tag == tag && *entry.name == name) refusal = u"Widget hierarchy names itself.";
  }
  // Has to come before the write below, which would otherwise land behind the last slot of the
  // chain.
  if (refusal == nullptr && g_build.depth >= kMaxHierarchyDepth) refusal = u"Widget hierarchy too deep.";
  if (refusal == nullptr && g_build.widgets >= kMaxHierarchyWidgets) refusal = u"Widget hierarchy too large.";
  if (refusal != nullptr) {
    ReportError(kResultResourceReadError, vCString(refusal));
    return false;
  }
  // Stores the address of the caller's string. CreateWidgetByType keeps its reference for the
  // whole time between entering and leaving.
  g_build.chain[g_build.depth++] = {stream, tag, &name};
  ++g_build.widgets;
  return true;
}

// Called once for each EnterEntry that answered true; a refused entry was not added and must not
// be taken off.
void LeaveEntry() { --g_build.depth; }

template <typename T>
T* MadeFrom(T* widget, ResultCode created) {
  // The null test comes first, as the code then stands for a failed allocation. On success the
  // widget goes to the caller, on failure a partly loaded one is deleted here.
  if (widget == nullptr) return nullptr;
  if (created == kResultSuccess) return widget;
  delete widget;
  return nullptr;
}

}  // namespace

ResultCode ReadBlockAndChildren(CWidget& widget, vCStream& stream, CDataBlockChunkParser& parser,
                                CWidgetDataHolder& holder) {
  // The block is read to its end before a child is made. Children are looked up in the same stream
  // and move its position, which would break off the parent's chunks half-way.
  ResultCode code = ReadDataBlock(stream, kWidgetBlockTexts, parser, holder);
  if (code != kResultSuccess) return code;
  if ((code = BuildChildren(widget, holder, &stream)) != kResultSuccess) {
    // Reported once at each level, so a failure deep down leaves a trail of messages up to the
    // outermost widget.
    ReportError(kResultCreateFailed, vCString(u"Error constructing widget hierarchy."));
  }
  return code;
}

// ---- creation ----

ResultCode CreateFromResource(CWidget& widget, int32_t id, vCStream* stream, ResourceFileIndex* index) {
  // The choice is made once and used for both the search and the read, so that the block is read
  // from the stream in which the entry was found.
  const ResourceSource source = ChooseResourceSource(stream, index);
  const ResultCode code = LocateResourceById(widget, widget.GetTypeTag(), id, source);
  if (code != kResultSuccess) return code;
  // Reads on from where the search has left the stream, so nothing may move the position in
  // between.
  return LoadDataBlock(widget, *source.stream);
}

ResultCode CreateFromResourceName(CWidget& widget, const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  const ResourceSource source = ChooseResourceSource(stream, index);
  const ResultCode code = LocateResourceByName(widget, widget.GetTypeTag(), name, source);
  if (code != kResultSuccess) return code;
  return LoadDataBlock(widget, *source.stream);
}

ResultCode LoadDataBlock(CWidget& widget, vCStream& stream) { return widget.LoadDataBlock(stream); }

ResultCode CWidget::LoadDataBlock(vCStream& stream) {
  CWidgetDataHolder holder;
  WidgetChunks parser(*this);
  return ReadBlockAndChildren(*this, stream, parser, holder);
}

ResultCode CCoWidget::LoadDataBlock(vCStream& stream) {
  CWidgetDataHolder holder;
  CoWidgetChunks parser(*this);
  return ReadBlockAndChildren(*this, stream, parser, holder);
}

ResultCode CImWidget::LoadDataBlock(vCStream& stream) {
  CImWidgetDataHolder holder;
  ImWidgetChunks parser(*this);
  // The image data waits in the holder while the children are built. It is applied last, and not
  // at all if the block or a child failed.
  const ResultCode code = ReadBlockAndChildren(*this, stream, parser, holder);
  if (code != kResultSuccess) return code;
  return ApplyDataBlock(holder, stream);
}

ResultCode CBackdrop::LoadDataBlock(vCStream& stream) { return LoadBackdropDataBlock(*this, *this, stream); }

// ---- chunks ----

ResultCode ParseWidgetChunk(CWidget& widget, uint32_t tag, vCStream& block, CWidgetDataHolder& holder) {
  WidgetLayoutSpec& layout = widget.GetLayoutSpec();
  // Mask chunks are dealt with first, since they share one treatment; the switch below then sees
  // only the other tags.
  if (const uint32_t bit = MaskBitOf(tag)) {
    int32_t on = 0;
    // The message is a temporary that lives until the call has returned, so the pointer into it is
    // valid for just that long.
    const ResultCode code = ReadChunkFlag(block, on, TagMessage(tag).c_str());
    if (code != kResultSuccess) return code;
    // The handlers come from program code; only the mask is the block's.
    if (on != 0) {
      widget.AddEventMask(bit, 0);
    } else {
      widget.ClearEventMask(bit);
    }
    return kResultSuccess;
  }
  int32_t flag = 0;
  uint32_t value = 0;
  ResultCode code = kResultSuccess;
  // Kept in a local variable because the cases below pass a pointer into it.
  const vCString message = TagMessage(tag);
  switch (tag) {
    case MakeTypeTag("xpos"):
      // The texts of these four are not their tags, so they are written out instead of being taken
      // from TagMessage.
      return ReadFloat(block, layout.x_value, u"Widget xpsp.");
    case MakeTypeTag("ypos"):
      return ReadFloat(block, layout.y_value, u"Widget ypsp.");
    case MakeTypeTag("xsiz"):
      return ReadFloat(block, layout.width_value, u"Widget xszp.");
    case MakeTypeTag("ysiz"):
      return ReadFloat(block, layout.height_value, u"Widget yszp.");
    case MakeTypeTag("xpsr"):
      return ReadChunkFlag(block, layout.x_relative, message.c_str());
    case MakeTypeTag("ypsr"):
      return ReadChunkFlag(block, layout.y_relative, message.c_str());
    case MakeTypeTag("xpsd"):
      return ReadChunkFlag(block, layout.x_from_right, message.c_str());
    case MakeTypeTag("ypsd"):
      return ReadChunkFlag(block, layout.y_from_bottom, message.c_str());
    case MakeTypeTag("xszr"):
      // The rule is applied only after a successful read; a chunk that fails leaves the layout as
      // it was. The setters further down follow the same pattern.
      if ((code = ReadChunkU32(block, value, message.c_str())) == kResultSuccess) {
        ApplySizeRule(value, layout.width_relative, layout.width_inset);
      }
      return code;
    case MakeTypeTag("yszr"):
      if ((code = ReadChunkU32(block, value, message.c_str())) == kResultSuccess) {
        ApplySizeRule(value, layout.height_relative, layout.height_inset);
      }
      return code;
    case MakeTypeTag("xgrd"):
      return ReadChunkFlag(block, layout.x_anchors_right, message.c_str());
    case MakeTypeTag("ygrd"):
      return ReadChunkFlag(block, layout.y_anchors_bottom, message.c_str());
    case MakeTypeTag("xcnt"):
      return ReadChunkFlag(block, layout.x_centred, message.c_str());
    case MakeTypeTag("ycnt"):
      return ReadChunkFlag(block, layout.y_centred, message.c_str());
    case MakeTypeTag("vsbl"):
      // The last argument of 0 asks for no immediate refresh, since the widget is still being
      // loaded.
      if ((code = ReadChunkFlag(block, flag, message.c_str())) == kResultSuccess) widget.SetVisible(flag, 0);
      return code;
    case MakeTypeTag("actv"):
      if ((code = ReadChunkFlag(block, flag, message.c_str())) == kResultSuccess) widget.SetActive(flag);
      return code;
    case MakeTypeTag("focs"):
      if ((code = ReadChunkFlag(block, flag, message.c_str())) == kResultSuccess) widget.SetFocusOnClick(flag);
      return code;
    case MakeTypeTag("sipr"):
      if ((code = ReadChunkFlag(block, flag, message.c_str())) == kResultSuccess) widget.SetStayInParent(flag);
      return code;
    case MakeTypeTag("oblt"):
      if ((code = ReadChunkFlag(block, flag, message.c_str())) == kResultSuccess) widget.SetOpaque(flag);
      return code;
    case MakeTypeTag("prop"):
      if ((code = ReadChunkFlag(block, flag, message.c_str())) == kResultSuccess) widget.SetPropagateOpacity(flag, 0);
      return code;
    case MakeTypeTag("opac"):
      if ((code = ReadChunkU32(block, value, message.c_str())) == kResultSuccess) widget.SetOpacity(value, 0);
      return code;
    case MakeTypeTag("opct"):
      if ((code = ReadChunkU32(block, value, message.c_str())) == kResultSuccess) widget.SetHitOpacity(value);
      return code;
    case MakeTypeTag("hier"):
      // Only notes the children in the holder. BuildChildren makes them once the whole block has
      // been read.
      return ReadHierarchyChunk(block, holder);
    case MakeTypeTag("usrd"): {
      vCString text;
      if ((code = ReadChunkName(block, text, u"Widget usrd.")) != kResultSuccess) return code;
      int32_t index = 0;
      int64_t data = 0;
      // One text carries both the slot and the value; if it cannot be parsed, no user data is set.
      if ((code = ParseUserDataText(text, index, data)) != kResultSuccess) return code;
      widget.SetUserData(index, static_cast<int32_t>(data), 0);
      return kResultSuccess;
    }
    case MakeTypeTag("tpft"):
    case MakeTypeTag("autt"):
    case MakeTypeTag("ttrt"):
    case MakeTypeTag("ttrg"):
      // Kept by files for tools of their own; nothing here reads them.
      block.ReadUInt32(value);
      return kResultSuccess;
    default:
      return ReportUnknownChunk(tag);
  }
}

ResultCode ParseCoWidgetChunk(CCoWidget& widget, uint32_t tag, vCStream& block, CWidgetDataHolder& holder) {
  // Set by every case that leaves the switch with a break, so the report below has a text for each
  // effect. The colour and the default case return on their own.
  const char16_t* failure = nullptr;
  switch (tag) {
    case MakeTypeTag("colr"): {
      uint32_t colour = 0;
      const ResultCode code = ReadChunkU32(block, colour, u"CoWidget colr.");
      if (code == kResultSuccess) widget.SetColour(colour, 0);
      return code;
    }
    case MakeTypeTag("shad"):
      failure = u"Widget shadow effect failed.";
      break;
    case MakeTypeTag("glow"):
      failure = u"Widget glow effect failed.";
      break;
    case MakeTypeTag("ctot"):
      failure = u"Widget cutout effect failed.";
      break;
    case MakeTypeTag("grdf"):
      failure = u"Widget gradient effect failed.";
      break;
    case MakeTypeTag("brde"):
      failure = u"Widget border effect failed.";
      break;
    default:
      // Everything that is not a CoWidget tag goes to the plain widget's parser, which also
      // answers for unknown tags.
      return ParseWidgetChunk(widget, tag, block, holder);
  }
  // The effect is made from the block and handed to the widget in one call; here only null
  // matters, as the sign of failure.
  if (ParseWidgetEffect(tag, &widget, &block) == nullptr) {
    ReportError(kResultCreateFailed, vCString(failure));
    // The report says that the creation failed, while the caller gets a read error, the same
    // pairing as in BuildChildren.
    return kResultResourceReadError;
  }
  return kResultSuccess;
}

ResultCode BuildChildren(CWidget& widget, CWidgetDataHolder& holder, vCStream* stream) {
  // Needed here as well as in the factory: a widget made directly, as by NewWidget, has no scope
  // around it, and each of its children would then start the widget count afresh.
  const BuildScope scope;
  for (int32_t i = 0; i < holder.GetChildCount(); ++i) {
    // The factory adds the child to the widget itself, in the order of the block, so the pointer
    // is only tested. The first failure ends the loop, and children added before it stay with the
    // widget.
    if (CreateWidgetByType(holder.GetChildName(i), holder.GetChildType(i), &widget, stream) == nullptr) {
      ReportError(kResultCreateFailed, holder.GetChildName(i));
      return kResultResourceReadError;
    }
  }
  return kResultSuccess;
}

// ---- the factory ----

namespace {

struct RegisteredClass {
  uint32_t tag;
  WidgetClassConstructor constructor;
  const char16_t* failure;
};

vCArray<RegisteredClass>& RegisteredClasses() {
  // Made on first use, so that classes may register from static initialisers of other source
  // files, whatever order those run in.
  static vCArray<RegisteredClass> classes;
  return classes;
}

const RegisteredClass* FindRegisteredClass(uint32_t tag) {
  const vCArray<RegisteredClass>& classes = RegisteredClasses();
  // A tag occurs at most once, because RegisterWidgetClass replaces an existing entry, so the
  // first match is the only one.
  for (int32_t i = 0; i < classes.count; ++i)
    if (classes.data[i].tag == tag) return &classes.data[i];
  return nullptr;
}

// A widget of the class of the tag made from its entry; null, reported, when
// the tag is no class of the factory's or the creation fails.
CWidget* NewWidgetOfType(const vCString& name, uint32_t type_tag, vCStream* stream) {
  CWidget* widget = nullptr;
  const char16_t* failure = nullptr;
  // The built-in tags are matched before the registered ones, so a class registered under one of
  // them is not reached.
  switch (type_tag) {
    case WidgetTypeTag::kCoWidget:
      widget = NewCoWidgetByName(name, stream, nullptr);
      failure = u"Widget Constructor cowidget create failed.";
      break;
    case WidgetTypeTag::kImWidget:
      widget = CImWidget::NewByName(name, stream, nullptr);
      failure = u"Widget Constructor imwidget create failed.";
      break;
    case WidgetTypeTag::kBackdrop:
      widget = CBackdrop::NewByName(name, stream, nullptr);
      failure = u"Widget Constructor backdrop create failed.";
      break;
    case WidgetTypeTag::kWidget:
      widget = NewWidgetByName(name, stream, nullptr);
      failure = u"Widget Constructor widget create failed.";
      break;
    default: {
      const RegisteredClass* registered = FindRegisteredClass(type_tag);
      if (registered == nullptr) {
        ReportError(kResultCreateFailed, vCString(u"Unrecognised type in widget constructor."));
        return nullptr;
      }
      widget = registered->constructor(name, stream);
      failure = registered->failure;
      break;
    }
  }
  if (widget == nullptr) {
    ReportError(kResultCreateFailed, vCString(failure));
    return nullptr;
  }
  return widget;
}

}  // namespace

// Registering a tag again replaces its constructor and text. Only the pointer to the text is kept,
// so it has to outlive the registry, as a string literal does.
ResultCode RegisterWidgetClass(uint32_t type_tag, WidgetClassConstructor constructor, const char16_t* failure) {
  if (constructor == nullptr) return kResultBadParameter;
  vCArray<RegisteredClass>& classes = RegisteredClasses();
  for (int32_t i = 0; i < classes.count; ++i) {
    if (classes.data[i].tag == type_tag) {
      classes.data[i] = {type_tag, constructor, failure};
      return kResultSuccess;
    }
  }
  return classes.Add({type_tag, constructor, failure});
}

// Makes one widget from its entry and, if a parent is given, adds it there. With a parent the
// result is held by the parent; without one the caller owns it.
CWidget* CreateWidgetByType(const vCString& name, uint32_t type_tag, CWidget* parent, vCStream* stream) {
  if (name.IsEmpty()) {
    ReportError(kResultBadParameter, vCString(u"No res name in widget constructor."));
    return nullptr;
  }
  // Opened before EnterEntry, which compares the widget count with its limit: the outermost scope
  // must have reset that count first.
  const BuildScope scope;
  // A null stream is the main resource file: the same entry either way.
  if (!EnterEntry(ChooseResourceSource(stream, nullptr).stream, type_tag, name)) return nullptr;
  CWidget* widget = NewWidgetOfType(name, type_tag, stream);
  // Taken off before the result is looked at, so that a failed creation leaves the chain as
  // balanced as a successful one.
  LeaveEntry();
  if (widget == nullptr) return nullptr;
  if (parent != nullptr) {
    // The child joins its parent only when it is completely loaded, its own children included.
    const ResultCode code = parent->AddChild(widget, 0);
    if (code != kResultSuccess) {
      ReportError(code, vCString(u"Widget Constructor parent add failed."));
      // The parent holds the child once the add got as far as its list.
      if (parent->IndexOfChild(widget) < 0) delete widget;
      return nullptr;
    }
  }
  return widget;
}

// Finds the class by itself: the tag of the first entry with the name decides what is made, so the
// caller need not know the type. Null without a report means that the name was not found or that
// there was nothing to search.
CWidget* CreateWidgetByName(const vCString& name, vCStream* stream) {
  if (stream == nullptr) stream = GetAppResourceFiles().main_file;
  if (stream == nullptr) return nullptr;
  if (stream->Rewind() != kResultSuccess) return nullptr;
  if (name.IsEmpty()) {
    ReportError(kResultBadParameter, vCString(u"No res name in widget constructor."));
    return nullptr;
  }
  if (stream->IsAtEnd() != 0) return nullptr;
  // The main file's index knows where the first entry of the name starts, so
  // that a layout late in a large file is not found by reading every name
  // before it (the panes make their rows by name). An index that lacks the
  // name may have been built part-way: the walk below still looks.
  const AppResourceFiles& files = GetAppResourceFiles();
  if (stream == files.main_file && files.main_index != nullptr) {
    const int64_t at = files.main_index->FindByName(name);
    uint32_t tag = 0;
    // The place from the index is tried out before it is used: it must be reachable, hold a
    // readable tag and not be the version entry. Otherwise the walk takes over.
    if (at >= 0 && stream->Seek(at) == kResultSuccess && stream->ReadUInt32(tag) == kResultSuccess &&
        tag != kResourceVersionTag) {
      // Only the tag was needed from here. The factory looks the entry up again by name and type,
      // and starts from the beginning of the stream.
      stream->Rewind();
      return CreateWidgetByType(name, tag, nullptr, stream);
    }
    // The attempt above may have moved the stream, and the walk has to begin at the first entry.
    if (stream->Rewind() != kResultSuccess) return nullptr;
  }
  for (;;) {
    uint32_t tag = 0, length = 0;
    int32_t id = 0;
    vCString entry_name;
    ResultCode code = stream->ReadUInt32(tag);
    if (code == kResultSuccess) code = stream->ReadUInt32(length);
    // Taken right after the length field, because the length counts from here and so includes the
    // id and the name.
    const int64_t body = stream->GetPosition();
    // The format-version entry holds no id and no name.
    const bool named = tag != kResourceVersionTag;
    if (code == kResultSuccess && named) code = stream->ReadInt32(id);
    if (code == kResultSuccess && named) code = ReadResourceString(*stream, entry_name, true);
    if (code != kResultSuccess) {
      ReportError(code, vCString(u"Widget construct input error"));
      return nullptr;
    }
    if (named && entry_name == name) {
      stream->Rewind();
      // The entry's own file: for a null stream that is the main resource file.
      return CreateWidgetByType(name, tag, nullptr, stream);
    }
    // With an entry at 0, its two four-byte fields put the body at 8, and a length of 20 leads to
    // the next entry at 28. The sum is 64 bits wide, so a huge length cannot wrap round to an
    // earlier place, and even a length of 0 moves on by the fields already read.
    const int64_t next = body + length;
    // Running out of entries is the normal end of a search without a match, so unlike a read error
    // it is not reported.
    if (next >= stream->GetLength() || stream->Seek(next) != kResultSuccess || stream->IsAtEnd() != 0) return nullptr;
  }
}

// The widget made here does not join the chain, only its children do. An entry that names itself
// is therefore built once more as its own child before the repeat is refused.
CWidget* NewWidget(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  CWidget* widget = new CWidget;
  return MadeFrom(widget, widget != nullptr ? CreateFromResource(*widget, id, stream, index) : kResultOutOfMemory);
}

// The factory's way to a plain widget, with a null index. The caller owns the result.
CWidget* NewWidgetByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  CWidget* widget = new CWidget;
  return MadeFrom(widget,
                  widget != nullptr ? CreateFromResourceName(*widget, name, stream, index) : kResultOutOfMemory);
}

CCoWidget* NewCoWidget(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  CCoWidget* widget = new CCoWidget;
  return MadeFrom(widget, widget != nullptr ? CreateFromResource(*widget, id, stream, index) : kResultOutOfMemory);
}

CCoWidget* NewCoWidgetByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  // Made as its own class before the search, because the entry is looked up under the type tag the
  // new widget gives.
  CCoWidget* widget = new CCoWidget;
  return MadeFrom(widget,
                  widget != nullptr ? CreateFromResourceName(*widget, name, stream, index) : kResultOutOfMemory);
}
