// Opening a painting file into the front document: PSD files go to the PSD
// import, files of the current generator to the current reader, those of the
// older generators to the older chunk reader (ReadOldPaintingRecord), and the
// notices that bring the user interface up to date follow.
//
// The description's file reference is set only once the file has been read
// whole, so that neither a document left from a failed open nor a painting
// recovered from a damaged file names the file it could not read (and a
// later save cannot overwrite it).
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/cells/cell_resampling.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/document/painting_file.h"
#include "app/document/painting_file_state.h"
#include "app/document/painting_generator.h"
#include "app/document/psd_import.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "app/layers/paper_settings.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/progress.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"

using namespace painting_tag;

namespace {

// Opens a file, tells its layout from its first bytes and head lines, and hands it to one of three
// paths. LoadPainting holds the loading flags and the load scale through scope objects, so that
// each return puts them back, and picks the path. The PSD and older paths end in FinishLoad, while
// LoadCurrentFormatPainting opens the file a second time and sends its own notices. The readers
// work on the front document and canvas and share ReadState(). The older chunk loop gives each
// record to ReadOldPaintingRecord, where a failed record ends the reading but not the load.
constexpr const char16_t* kLineBlanks = u"\t \r\n";

// Sets a program-wide word for a scope and puts the earlier value back.
class FlagScope {
 public:
  // The members are initialised before the body runs, so the earlier value is read before 1 is
  // written. Nested scopes therefore unwind properly: an inner one that found 1 puts back 1, not
  // 0.
  FlagScope(int32_t (*get)(), void (*set)(int32_t)) : set_(set), saved_(get()) { set(1); }
  ~FlagScope() { set_(saved_); }
  // A copy would put the saved value back a second time, perhaps after another scope had set the
  // word.
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  void (*set_)(int32_t);
  int32_t saved_;
};

// Plain functions, because FlagScope takes function pointers and this word is a field of the
// shared read state.
int32_t GetLoading() { return ReadState().loading; }
void SetLoading(int32_t value) { ReadState().loading = value; }

// Unlike FlagScope this keeps no earlier value: the scale is 1 when a load begins and 1 again
// after it, whatever the reading set in between and whichever return was taken.
class LoadScaleScope {
 public:
  LoadScaleScope() { SetPaintingLoadScale(1.0f); }
  ~LoadScaleScope() { SetPaintingLoadScale(1.0f); }
  LoadScaleScope(const LoadScaleScope&) = delete;
  LoadScaleScope& operator=(const LoadScaleScope&) = delete;
};

// Sends the address of a value as the message's two parameters, split into a low and a high part.
// Callers pass the address of a local path, so the pointer holds good only until HandleMessage
// returns. Without a backbone nothing is sent.
template <typename T>
void SendToBackbone1(uint32_t message, T* value) {
  if (vCCmdTarget* backbone = PaintingBackbone()) {
    const int64_t param = ParamFromPointer(value);
    (void)backbone->HandleMessage(message, backbone, ParamLow(param), ParamHigh(param), 1);
  }
}

// No backbone counts as success, since FinishLoad hands this answer on as the result of the whole
// load.
ResultCode SendRedraw() {
  vCCmdTarget* backbone = PaintingBackbone();
  return backbone != nullptr ? backbone->HandleMessage(kMessageCanvasRedraw, backbone, 1, 0, 1) : kResultSuccess;
}

// The file begins with the PSD signature; the position is left as it was.
bool IsPsdStream(vCFile& file) {
  // The head lines are read from this same position when the file is no PSD, so the four bytes
  // must be given back. A file shorter than four bytes fails the read and counts as not PSD.
  const int64_t at = file.GetPosition();
  uint8_t head[4] = {0, 0, 0, 0};
  const bool read = file.ReadRaw(head, 4) == kResultSuccess;
  (void)file.Seek(at);
  return read && std::memcmp(head, "8BPS", 4) == 0;
}

// Reads one 8-bit line and drops its last character, the place of the line end. An empty line is
// left alone, so that Delete is not asked for index -1. Any read error comes back as the one
// generic failure.
ResultCode ReadHeadLine(vCFile& file, vCString* line) {
  if (file.ReadLine8(*line) != kResultSuccess) return kResultGenericFailure;
  if (line->GetLength() > 0) line->Delete(line->GetLength() - 1, 1);
  return kResultSuccess;
}

// Identifiers of the damage notice's texts and of the suffix for a recovered painting's name. Each
// is used together with its English wording.
constexpr uint32_t kStringPaintingDamaged = 0xB2D06440u;
constexpr uint32_t kStringWhatWasLost = 0xB2D06441u;
constexpr uint32_t kStringRecoveredCopy = 0xB2D06442u;
constexpr uint32_t kStringRecoveredName = 0xB2D06443u;

// Which file was damaged, what of it was lost, and what opens in its place.
void TellWhatWasLost(const vCString& path, const PaintingDamage& damage) {
  // The text is built as three parts: the heading with the path, the line naming the losses, ended
  // by a full stop, and the line on what opens instead.
  vCString text = FileMessageText(kStringPaintingDamaged, u"This painting is damaged:", path);
  text.Append(vCString(u"\n"));
  text.Append(StringOrEnglish(kStringWhatWasLost, u"What could not be read:"));
  text.Append(vCString(u" "));
  text.Append(DescribePaintingDamage(damage));
  text.Append(vCString(u".\n"));
  text.Append(StringOrEnglish(kStringRecoveredCopy,
                              u"What could be read opens as a new painting; the file is left as it was."));
  // With an application the notice goes through its error message and the function ends there, so
  // the loss is not reported twice. ReportError serves a program without one.
  if (CAppBase* app = GetApp()) {
    (void)app->ShowErrorMessage(kResultDamagedObject, text);
    return;
  }
  ReportError(kResultDamagedObject, text);
}

// The notices after a PSD or older file: the colours, the recent files, the
// groups and the redraw, whose answer is the load's.
ResultCode FinishLoad(CCanvas* canvas, CProjectInfo* description) {
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  CPaintingFileHost* host = GetPaintingFileHost();
  // Both the host and its colours may be absent; the other notices go out all the same.
  if (host != nullptr && host->GetPaintingColours() != nullptr) {
    SendToBackbone1(painting_msg::kMessageColourAnnouncement, host->GetPaintingColours());
  }
  vCString path = description->file.GetPath();
  SendToBackbone1(painting_msg::kMessageAddRecentFile, &path);
  progress.Advance(1);
  canvas->layerManager.UpdateLayerGroups();
  progress.Advance(1);
  const ResultCode code = SendRedraw();
  if (code == kResultSuccess) progress.Advance(1);
  return code;
}

// The PSD branch works on a copy of the canvas preset: the program-wide
// default must not take the import's changes into every later painting.
ResultCode LoadPsd(vCFile& file, CCanvas* canvas, CProjectInfo* description, const CProjectInfo& request) {
  canvas->tracingManager.Clear();
  // A size of 0 by 0 marks the description as not yet filled, so the earlier painting's size does
  // not carry over into the import.
  description->width = 0;
  description->height = 0;
  description->name = request.name;
  // The description holds a bare pointer to its paper settings. The earlier pointer, which may be
  // null, is kept here so it can be put back after the import.
  PaperSettings* named = description->paper;
  PaperSettings preset = named != nullptr ? *named : DefaultPaperSettings();
  // No opacity and no depth: the imported picture shows no paper behind or in it.
  preset.opacity = 0;
  preset.depth = 0.0f;
  description->paper = &preset;
  const ResultCode code = ImportPsdIntoCanvas(file, canvas, description);
  // Must come before the result is looked at: preset is a local, and a failed import returning on
  // the next line would otherwise leave the description pointing at a dead object.
  description->paper = named;
  if (code != kResultSuccess) return code;
  // Taken from the request, because the description's own file reference is emptied just below.
  vCString path = request.file.GetPath();
  SendToBackbone1(painting_msg::kMessageAddRecentFile, &path);
  // Saving asks for a new name: the painting is no longer that PSD file.
  description->file.Clear();
  return FinishLoad(canvas, description);
}

// Reads the version word that follows the two head lines and then the chunks. The caller must have
// turned text mode off and left the position right after the generator line. The file reference is
// assigned after the chunk loop, and a failure to read the version returns before that.
ResultCode LoadOldLayout(vCFile& file, CCanvas* canvas, CProjectInfo* description, const CProjectInfo& request,
                         vCProgress* progress) {
  canvas->tracingManager.Clear();
  // ReadOldPaintingRecord takes a description chunk only while both sides are 0, so without this
  // reset the size of the painting open before would make it refuse the file's own.
  description->width = 0;
  description->height = 0;
  description->name = request.name;
  int32_t version = 0;
  ResultCode code = file.ReadInt32(version);
  if (code != kResultSuccess) return code;
  ReadState().fileVersion = version;
  ReadState().cursor = 0;
  (void)ReadOldPaintingChunks(&file, file.GetLength(), progress);
  description->file.Assign(request.file);
  return kResultSuccess;
}

// ---- the older layout's chunks ----

constexpr int32_t kOldToolIds[8] = {4900, 4901, 4900, 4902, 4902, 4906, 4905, 4904};

// The test is written as a negated comparison so that NaN, for which each comparison is false,
// becomes 0 as well. Thus -0.5 and NaN give 0, 0.3 stays 0.3 and 1.5 gives 1.
float ClampUnit(float value) {
  if (!(value >= 0.0f)) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

// Gives null for a missing canvas, for no current layer and for a layer of another type. The type
// is checked before the conversion, so callers need test only the result.
CLayer* CurrentPaintLayer(CCanvas* canvas) {
  if (canvas == nullptr) return nullptr;
  CLayerBase* layer = canvas->layerManager.GetCurrentLayer();
  return layer != nullptr && layer->layerType == kLayerTypePaint ? AsPaintLayer(layer) : nullptr;
}

// The three image chunks: a picture of the current layer's size whose pixels
// fill its cells.
ResultCode ReadOldImageChunk(vCStream* stream, uint32_t tag, int64_t size, CCanvas* canvas) {
  CLayer* layer = CurrentPaintLayer(canvas);
  // Success, not an error: a failure would end the chunk loop and lose the records after this
  // picture.
  if (layer == nullptr) return kResultSuccess;
  if (size > INT32_MAX) return kResultFileReadWriteError;
  // The chunk is copied into a memory stream of its own, so that the image decoder starts at
  // position 0 and cannot read on into the next chunk. The size check above comes first so that no
  // more than INT32_MAX bytes are asked for.
  vCMemFile data;
  ResultCode code = data.CopyFrom(*stream, stream->GetPosition(), size);
  if (code == kResultSuccess) code = data.Rewind();
  if (code != kResultSuccess) return code;
  CImage image;
  code = LoadImageFromStream(&data, &image, nullptr);
  if (code != kResultSuccess) return code;
  Point extent;
  layer->GetExtent(&extent);
  // Pixels go to the cell of the same row and column with no scaling, so the sizes must agree
  // exactly: a layer of 80 by 60 takes a picture of 80 by 60 and refuses one of 80 by 61.
  if (image.GetWidth() != extent.x || image.GetHeight() != extent.y) return kResultInvalidFile;
  CImNav pixels(&image);
  if (image.HasPixels() == 0 || pixels.IsValid() == 0) return kResultOutOfMemory;
  CPaintCellNav cells(layer->GetCells());
  if (cells.IsValid() == 0) return kResultOutOfMemory;
  for (int32_t y = 0; y < pixels.GetHeight(); ++y) {
    const CPixel* row = pixels.GetRow(y);
    cells.BeginRow(y);
    for (int32_t x = 0; x < pixels.GetWidth(); ++x) {
      const uint32_t argb = row[x];
      // The tag decides which single field of the cell is written; the other fields keep their
      // values, so the pictures of one layer can arrive as separate chunks.
      if (tag == kTagOldColourImage) {
        cells.WriteCellField(argb, kCellFieldColour);
      } else if (tag == kTagOldAlphaImage) {
        // The alpha byte becomes the gloss with its lowest bit cleared: 0xFF gives 0xFE, and 0x81
        // gives 0x80.
        cells.WriteCellField((argb >> 24) & 0xFEu, kCellFieldGloss);
      } else {
        // The height comes from the low 16 bits, the green and blue bytes, divided by three
        // without rounding: 0xFFFF gives 21845, and 0x0008 gives 2.
        cells.WriteCellField((argb & 0xFFFFu) / 3u, kCellFieldHeight);
      }
    }
  }
  ReadState().seen = 1;
  return kResultSuccess;
}

}  // namespace

// Applies one chunk's payload to the front document, canvas or tool, with the stream standing at
// its first byte. It need not read the payload to the end, since the chunk loop seeks to the next
// chunk itself. An error returned here ends the loop, which is why settings whose canvas or tool
// is absent are read and dropped as success.
ResultCode ReadOldPaintingRecord(vCStream* stream, uint32_t tag, int64_t size) {
  if (stream == nullptr) return kResultBadParameter;
  CDocument* document = FrontPaintingDocument();
  CCanvas* canvas = FrontPaintingCanvas();
  CPaintingFileHost* host = GetPaintingFileHost();
  CToolBase* tool = host != nullptr ? host->GetPaintingCurrentTool() : nullptr;
  int32_t word = 0;
  float value = 0.0f;
  ResultCode code = kResultSuccess;
  // Payloads shorter than the four bytes wanted fail here, before the read could run over into the
  // header of the following chunk.
  auto readWord = [&] { return size < 4 ? kResultFileReadWriteError : stream->ReadInt32(word); };
  auto readFloat = [&] { return size < 4 ? kResultFileReadWriteError : stream->ReadFloat(value); };
  switch (tag) {
    case kTagPaintingDescription: {
      if (document == nullptr) return kResultInvalidObject;
      CProjectInfo& description = document->projectInfo;
      // A second description in the same file is refused, as the first has already set the size.
      if (description.width != 0 || description.height != 0) return kResultInvalidFile;
      int64_t used = 0;
      // Steps over the stored name, 16-bit units up to a zero; the painting keeps the name given
      // in the request. The running count holds the reading inside the chunk: the name "old" uses
      // 4 units, 8 bytes, and with the two sides the chunk must hold at least 16. A name without
      // its closing zero fails once the size is used up.
      for (;;) {
        uint16_t unit = 0;
        if (size - used < 2 || stream->ReadUInt16(unit) != kResultSuccess) return kResultFileReadWriteError;
        used += 2;
        if (unit == 0) break;
      }
      if (size - used < 8) return kResultFileReadWriteError;
      int32_t width = 0;
      int32_t height = 0;
      code = stream->ReadInt32(width);
      if (code == kResultSuccess) code = stream->ReadInt32(height);
      if (code != kResultSuccess) return code;
      description.width = width;
      description.height = height;
      // Both limits are themselves allowed. The check stands before the messages below, so the
      // painting is not set up with a side outside the range.
      if (width < kMinPaintingSide || width > kMaxPaintingSide || height < kMinPaintingSide ||
          height > kMaxPaintingSide) {
        return kResultInvalidFile;
      }
      ReadState().seen = 1;
      vCCmdTarget* backbone = PaintingBackbone();
      if (backbone == nullptr) return kResultSuccess;
      // The early notice goes out before the settings are applied. The second message carries the
      // description's address, and its answer becomes this record's result, so a failed set-up
      // stops the reading before any later chunk is applied.
      backbone->SendToUIManagerFlagged(painting_msg::kMessageEarlyOpen, backbone, 0, 0);
      const int64_t param = ParamFromPointer(&description);
      return backbone->HandleMessage(painting_msg::kMessageApplyPaintingSettings, backbone, ParamLow(param), ParamHigh(param), 1);
    }
    // These records go to the reader of the current layout. The primary colour is left out of the
    // seen mark, which the tracing records set.
    case kTagPrimaryColour:
    case kTagTracingShown:
    case kTagTracingAutoTrace:
    case kTagTracingImage:
    case kTagTracingFitMode:
      if (tag != kTagPrimaryColour) ReadState().seen = 1;
      return ReadPaintingRecords(stream, tag, size, document != nullptr ? &document->projectInfo : nullptr, canvas,
                                 nullptr);
    case kTagCurrentTool: {
      code = readWord();
      if (code != kResultSuccess) return code;
      // The stored number indexes the table of tool ids, where several old tools share one id: 0
      // and 2 both give 4900, 3 and 4 both give 4902. A negative number or one above 7 gives 4900
      // too.
      const int32_t id = word >= 0 && word < 8 ? kOldToolIds[word] : 4900;
      vCCmdTarget* backbone = PaintingBackbone();
      return backbone != nullptr ? backbone->HandleMessage(painting_msg::kMessageSelectToolById, backbone, id, 0, 1) : kResultSuccess;
    }
    case kTagOldToolSize:
      code = readWord();
      // The size is stored in hundredths: 250 sets a size of 2.5.
      if (code == kResultSuccess && tool != nullptr) code = tool->SetSize(static_cast<float>(word) / 100.0f);
      return code;
    case kTagOldToolState:
      code = readWord();
      if (code == kResultSuccess && tool != nullptr) tool->strokeCount = word;
      return code;
    case kTagOldPaperColour: {
      uint32_t colour = 0;
      code = size < 4 ? kResultFileReadWriteError : stream->ReadUInt32(colour);
      // The stored alpha is overridden so that the paper colour is opaque: 0x00ABCDEF becomes
      // 0xFFABCDEF.
      if (code == kResultSuccess && canvas != nullptr) canvas->layerManager.paperColour = colour | 0xFF000000u;
      ReadState().seen = 1;
      return code;
    }
    case kTagOldLayerPaper:
      code = readFloat();
      if (code == kResultSuccess) {
        // Goes to the layer that is current at this point of the file; if that is no paint layer,
        // the value is dropped.
        if (CLayer* layer = CurrentPaintLayer(canvas)) layer->grainDepth = ClampUnit(value);
      }
      ReadState().seen = 1;
      return code;
    case kTagOldPaperValue1:
    case kTagOldPaperValue2:
      code = readFloat();
      // Both tags carry one float of the same form, and the tag picks whether it becomes the
      // paper's shine or its depth.
      if (code == kResultSuccess && canvas != nullptr) {
        (tag == kTagOldPaperValue1 ? canvas->layerManager.paperShine : canvas->layerManager.paperDepth) =
            ClampUnit(value);
      }
      ReadState().seen = 1;
      return code;
    case kTagOldColourImage:
    case kTagOldAlphaImage:
    case kTagOldValueImage:
      return ReadOldImageChunk(stream, tag, size, canvas);
    default:
      // An unknown tag succeeds without reading anything, so the loop steps over it by its size.
      return kResultSuccess;
  }
}

// Walks the chunks from the current position until the end or the first one that cannot be used,
// and reports success in each case, so what was read before a bad chunk stays. The length is
// compared with stream positions and so counts from the start of the stream, head lines included,
// not from the first chunk.
ResultCode ReadOldPaintingChunks(vCStream* stream, int64_t length, vCProgress* progress) {
  while (stream->IsAtEnd() == 0) {
    const int64_t chunkStart = stream->GetPosition();
    uint32_t tag = 0;
    int64_t size = 0;
    if (stream->ReadUInt32(tag) != kResultSuccess || stream->ReadInt64(size) != kResultSuccess) break;
    // A size below 1 ends the file: an empty chunk works as an end mark. Refusing sizes above the
    // length also keeps the sum for the next position from overflowing.
    if (size < 1 || size > length) break;
    if (ReadOldPaintingRecord(stream, tag, size) != kResultSuccess) break;
    // Reckoned from the start of the chunk and not from where the record reader stopped, so
    // records read in part or not at all do not upset the walk.
    const int64_t next = chunkStart + kChunkHeaderSize + size;
    if (next > length || stream->Seek(next) != kResultSuccess) break;
    // The share done runs from 0 to 1: position 1000 of 4000 reports 0.25. The length is tested
    // first because it is the divisor.
    if (progress != nullptr && length > 0) (void)progress->Report(static_cast<float>(static_cast<double>(next) / length));
  }
  return kResultSuccess;
}

// Opens the request's file whatever its layout. The out parameter may be null; it is cleared
// first, so it reads 0 after each failure too, and is set by the current layout's path alone. The
// request is changed when opening settles on another path than the one asked for.
ResultCode LoadPainting(CProjectInfo* request, int32_t* recovered) {
  if (recovered != nullptr) *recovered = 0;
  if (request == nullptr) return kResultBadParameter;
  FlagScope fileOperation(IsPaintingLoading, SetPaintingLoading);
  FlagScope loading(GetLoading, SetLoading);
  CDocument* document = FrontPaintingDocument();
  CCanvas* canvas = FrontPaintingCanvas();
  if (document == nullptr || canvas == nullptr) return kResultInvalidObject;
  CProjectInfo* description = &document->projectInfo;
  LoadScaleScope scale;
  ReadState().seen = 0;

  vCFile file;
  vCFRef target(request->file);
  ResultCode code = OpenFileRef(file, target, nullptr, kFileAccessRead);
  if (code != kResultSuccess) return code;
  // Keeps the path that was really opened, so that the later steps, among them the second opening
  // by LoadCurrentFormatPainting, go to the same file.
  if (!(target.GetPath() == request->file.GetPath())) request->file.Assign(target);
  vCString path = request->file.GetPath();
  // Taken off the recent files before anything is read and added again after a successful reading,
  // so a file that cannot be read stays off the list.
  SendToBackbone1(painting_msg::kMessageRemoveRecentFile, &path);

  if (IsPsdStream(file)) return LoadPsd(file, canvas, description, *request);

  {
    vCString title;
    GetResourceString(title, kStringLoadingPainting, 0);
    vCProgress progress(100, title, vCProgress::kModeProgress);
    // Text mode serves the two head lines. It is turned off again before LoadOldLayout, as the
    // version and the chunks are binary.
    file.SetTextMode(1);
    vCString line;
    code = ReadHeadLine(file, &line);
    if (code != kResultSuccess) return code;
    // The banner must match exactly, blanks included, whereas the generator line below is trimmed
    // first.
    if (!(line == vCString(kPaintingBanner))) return kResultInvalidFile;
    code = ReadHeadLine(file, &line);
    if (code != kResultSuccess) return code;
    line.TrimSet(vCString(kLineBlanks));
    if (!(line == vCString(kPaintingGenerator))) {
      if (!(line == vCString(kOldGenerator)) && !(line == vCString(kOldestGenerator))) return kResultInvalidFile;
      file.SetTextMode(0);
      code = LoadOldLayout(file, canvas, description, *request, &progress);
      if (code != kResultSuccess) return code;
      return FinishLoad(canvas, description);
    }
  }
  // The current layout reads the file again itself, with no progress display
  // of this one's still up when it tells what a damaged painting lost.
  (void)file.Close();
  return LoadCurrentFormatPainting(request, recovered);
}

// Reads a file of the current layout, with three outcomes: whole, it takes the file's name;
// damaged but with something to show, it opens as an unnamed copy and sets the out parameter;
// otherwise it fails. It sets the operation flag by hand and puts it back before the notices go
// out, so each return before that point must restore it too. Called from LoadPainting, the flag
// was already 1 and stays 1 until that function ends.
ResultCode LoadCurrentFormatPainting(CProjectInfo* request, int32_t* recovered) {
  if (recovered != nullptr) *recovered = 0;
  if (request == nullptr) return kResultBadParameter;
  const int32_t wasOperation = IsPaintingLoading();
  SetPaintingLoading(1);
  CDocument* document = FrontPaintingDocument();
  CCanvas* canvas = FrontPaintingCanvas();
  if (document == nullptr || canvas == nullptr) {
    SetPaintingLoading(wasOperation);
    return kResultInvalidObject;
  }
  CProjectInfo* description = &document->projectInfo;
  ReadState().seen = 0;
  vCFile file;
  vCFRef target(request->file);
  ResultCode code = OpenFileRef(file, target, nullptr, kFileAccessRead);
  PaintingDamage damage;
  if (code == kResultSuccess) {
    SetPaintingLoadScale(1.0f);
    // Without its description the painting takes the size of its layers.
    int32_t width = 0;
    int32_t height = 0;
    // Must come before the reading, which starts with the size left in the read state.
    if (FindSizeWithoutDescription(&file, file.GetLength(), &width, &height)) {
      ReadState().givenWidth = width;
      ReadState().givenHeight = height;
    }
    code = ReadPaintingStream(&file, request->name, file.GetLength(), description, canvas, &damage);
  }
  SetPaintingLoading(wasOperation);
  if (code != kResultSuccess) return code;
  const bool whole = damage.IsWhole();
  // A painting without a layer or a size is nothing to open.
  if (!whole && (damage.layersRead == 0 || description->width <= 0 || description->height <= 0)) {
    return kResultDamagedObject;
  }

  vCString path = target.GetPath();
  if (whole) {
    description->file.Assign(target);
  } else {
    // What could be read is a painting of its own: saved, it must not take
    // the damaged file's place, which a later look at the file may still need.
    description->file.Clear();
    // A request named "Opened" becomes "Opened (recovered)" with the English text.
    description->name = request->name + vCString(u" ") + StringOrEnglish(kStringRecoveredName, u"(recovered)");
  }
  if (vCCmdTarget* backbone = PaintingBackbone()) (void)backbone->HandleMessage(painting_msg::kMessageFitView, nullptr, 0, 0, 1);
  CPaintingFileHost* host = GetPaintingFileHost();
  if (host != nullptr && host->GetPaintingColours() != nullptr) {
    SendToBackbone1(painting_msg::kMessageColourAnnouncement, host->GetPaintingColours());
  }
  if (whole) SendToBackbone1(painting_msg::kMessageAddRecentFile, &path);
  canvas->layerManager.UpdateLayerGroups();
  (void)SendRedraw();
  if (CAppBase* app = GetApp()) app->FlushTabletInput();
  if (document->scriptManager != nullptr) (void)document->scriptManager->ResumeFromPainting();
  // The notice comes after the redraw and the other messages, so the recovered painting is already
  // set up when its losses are told.
  if (!whole) {
    TellWhatWasLost(path, damage);
    if (recovered != nullptr) *recovered = 1;
  }
  return kResultSuccess;
}
