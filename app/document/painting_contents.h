#pragma once
// What a whole painting holds, and the check of a painting stream against it.
//
// The parts of a painting stream stand in the order WritePainting puts them;
// each has its top-level tags and says whether a whole painting must hold
// them:
//   - every painting stream (a scrap canvas's too): the description, the
//     layer manager's record, the layer records (each content record followed
//     by its properties record, a group marker alone) and the current layer's
//     index closing them;
//   - a painting saved to its file (which its previews show it to be)
//     besides: the colours, the view, the document's values (resolution and
//     unit; symmetry, grid, guides and perspective), the tracing settings and
//     the lighting switch; a stream of other save flags holds each of these
//     parts whole or not at all;
//   - the rest is written only sometimes (tool settings, previews, stickers,
//     the toolbox, ...).
// A painting is damaged when a part it must hold is missing or incomplete, a
// chunk fails to read, the stream is cut short, a chunk stands before a part
// written ahead of its own, something other than the document's and the
// layers' chunks stands between the layer manager's record and the current
// layer's index, or a tag lies outside the format's range (0xFF003002 to
// 0xFF004900, which no chunk of a painting leaves). Any other tag is skipped
// as a chunk of a later program, wherever it stands.
//
// A chunk that joins the painting file joins kPaintingChunks
// (painting_contents.cpp) under the part it is written in, with its need;
// a part that joins takes its place in kPaintingParts in writing order. A
// chunk written where its part does not stand makes every painting read as
// damaged: the painting file's tests and fuzz target say so at once.
#include <cstdint>

#include "app/document/painting_file.h"
#include "framework/core/result_codes.h"

// Whether a whole painting must hold a chunk.
enum class PaintingNeed : int32_t {
  kOptional,  // written only sometimes
  kAlways,    // in every painting stream
  kSaved,     // in every painting saved to its file
};

// Shown each chunk the reader meets, in order, and each handler's answer;
// says at the end what a whole painting would have held that this one did not.
class CPaintingContentsCheck {
 public:
  // savedWhole: the stream holds a painting as a save writes it to its file.
  void Begin(int32_t version, int32_t savedWhole);
  // A chunk met, before its handler reads it.
  void Meet(uint32_t tag);
  // What its handler answered.
  void Handled(uint32_t tag, ResultCode code);
  // The stream ends inside a chunk or a chunk's header.
  void CutShort();
  // What was lost, into damage (cleared first); layersRead are the layer
  // records the reader took, currentIndex the current layer's index the
  // painting named (-1 for none).
  void End(int32_t layersRead, int32_t currentIndex, PaintingDamage* damage);

  // The text of what is lost with a part (an index of PaintingLossEntry).
  static vCString PartText(int32_t part);

 private:
  enum class LayerState : int32_t {
    kBefore,             // no layer record yet
    kEntry,              // a layer may begin, or the list close
    kPaintProperties,    // a paint layer's properties record must follow
    kExtraProperties,    // a text or sticker layer's properties record must follow
    kMayCopy,            // a text or sticker layer's flattened copy may follow
    kCopyPaint,          // the flattened copy's paint record must follow
    kCopyProperties,     // and its properties record
    kAfterLost,          // a layer's content was lost: its properties may follow
    kClosed,             // the current layer's index closed the list
  };
  void Lose(PaintingLoss kind, int32_t layer = 0, int32_t part = 0);
  void MeetLayerChunk(uint32_t tag);
  // known: a tag the format may hold where it stands (a later program's chunk).
  void MeetForeign(bool known);
  bool Current() const;

  PaintingDamage found_;
  int32_t version_ = 0;
  int32_t savedWhole_ = 1;
  int32_t lastPart_ = -1;      // the latest part met, in writing order
  int32_t entries_ = 0;        // layer entries begun
  LayerState layers_ = LayerState::kBefore;
  bool inLayerSpan_ = false;   // between the layer manager's record and the index
  bool unnamed_ = false;       // a chunk of no kind a painting holds was met
  bool lostEntry_ = false;     // a layer record's tag was lost just before
  bool foreignLast_ = false;   // a chunk of no part stood after the last part met
  bool cut_ = false;
  static constexpr int32_t kMaxKinds = 64;
  bool seen_[kMaxKinds] = {};  // by index of kPaintingChunks
};
