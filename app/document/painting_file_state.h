#pragma once
// The program-wide state of a painting read, shared by the chunk reader and
// the loaders of the painting file. Main thread only.
#include <cstdint>

class CCanvas;
class CDocument;
class vCCmdTarget;
class vCStream;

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
  // The current layer's index the painting named; -1 for none.
  int32_t currentIndex = -1;
  // The size the next read sets the painting up at before its first chunk,
  // for a painting whose description is lost; 0 for none. Taken once.
  int32_t givenWidth = 0;
  int32_t givenHeight = 0;
  // Only the layer records are read (into a canvas of the reader's own), to
  // find the size of a painting whose description is lost.
  int32_t layersOnly = 0;
  // An embedded painting (a scrap canvas's) is read: only its description,
  // layer manager, layers and current layer, into its own canvas.
  int32_t embeddedOnly = 0;
};
PaintingReadState& ReadState();

// The front document and its canvas, through the host; null without them.
CDocument* FrontPaintingDocument();
CCanvas* FrontPaintingCanvas();
// The program-wide backbone, the sender of the reader's messages.
vCCmdTarget* PaintingBackbone();

// The versions of the current layout this reader knows: the current one and
// the earlier ones whose values it converts.
bool IsKnownPaintingVersion(int32_t version);

// The size of a painting stream's layers when the stream's first chunk is no
// description the reader takes: its paint layers read into a canvas of their
// own, the largest extent, within the painting sides. False (and the size 0)
// when the description is there or no layer can be read. The stream is left
// where it was.
bool FindSizeWithoutDescription(vCStream* stream, int64_t length, int32_t* width, int32_t* height);

// The older layout's head is read by the loader; its chunks by this.
ResultCode ReadOldPaintingChunks(class vCStream* stream, int64_t length, class vCProgress* progress);
