#pragma once
// The program-wide state of a painting read, shared by the chunk reader and
// the loaders of the painting file. Main thread only.
#include <cstdint>

class CCanvas;
class CDocument;
class vCCmdTarget;

struct PaintingReadState {
  int32_t loading = 0;
  // A chunk that changes the canvas was read: the canvas is refreshed at the end.
  int32_t seen = 0;
  int32_t fileVersion = 0;
  // The layer the next layer record fills.
  int32_t cursor = 0;
  // The next paint-layer record is a text or sticker layer's flattened copy.
  int32_t skipPaintRecord = 0;
  // The layer record before failed: its properties record must not land on
  // the layer below it.
  int32_t skipProperties = 0;
  // The layer at the cursor holds a paint record that was not taken: the
  // next paint record starts it afresh rather than reading over its cells.
  int32_t keptUntaken = 0;
  int32_t layerManagerRead = 0;
  int32_t scriptRead = 0;
};
PaintingReadState& ReadState();

// The front document and its canvas, through the host; null without them.
CDocument* FrontPaintingDocument();
CCanvas* FrontPaintingCanvas();
// The program-wide backbone, the sender of the reader's messages.
vCCmdTarget* PaintingBackbone();

// The older layout's head is read by the loader; its chunks by this.
ResultCode ReadOldPaintingChunks(class vCStream* stream, int64_t length, class vCProgress* progress);
