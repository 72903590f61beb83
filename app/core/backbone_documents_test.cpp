// The backbone's document and file messages: save and open on the running
// program's documents, the recent files, generations, the restart painting,
// undo and the canvas's geometry.
#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "app/core/menu_lists.h"
#include "app/document/document.h"
#include "app/document/document_test_support.h"
#include "app/document/gradient_manager.h"
#include "app/document/painting_damage_test_support.h"
#include "app/document/painting_file.h"
#include "app/layers/paint_layer.h"
#include "app/tools/painting/clone/clone_brush.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "platform/dialogs.h"

namespace {

namespace fs = std::filesystem;

// Forwards to the shared helper, so that both fixtures below can send a typed record under a short
// name.
template <typename T>
ResultCode Send(vCCmdTarget& target, uint32_t message, T* record, int32_t set) {
  return document_test::Send(target, message, record, set);
}

// The running program's backbone, its documents shown in the main window.
class BackboneDocumentsTest : public core_test::StartedAppTest {
 protected:
  // The base class starts the program, so it has to run before the backbone is fetched. The
  // dialogs are reset after that, and the message boxes a test counts are then its own.
  void SetUp() override {
    StartedAppTest::SetUp();
    backbone = app->GetBackbone();
    plat::HeadlessDialogs::Reset();
  }
  CDocumentManager& Documents() { return backbone->GetDocumentManager(); }
  // Asked anew at each call, so after an open or a close it gives the document now in front and
  // not the earlier one.
  CDocument* Front() { return Documents().GetFrontDocument(); }
  CLayer* Layer0() { return AsPaintLayer(Front()->canvas->layerManager.GetLayer(0)); }
  // Fills the 64 by 48 cells at the layer's origin, which include the cell that CornerColour
  // reads.
  void PaintCorner(uint32_t colour) {
    const Rect rect{0, 0, 64, 48};
    CPaintCellNav nav(Layer0()->GetCells(), &rect);
    CPaintCell cell{colour, 300, 0x20, 0};
    nav.FillCells(&cell);
  }
  // Reads the cell at 1, 1 and gives 0 when there is none, a value that differs from each colour
  // the tests paint.
  uint32_t CornerColour() {
    CPaintCellNav nav(Layer0()->GetCells());
    nav.BeginRow(1, 1);
    const CPaintCell* cell = nav.Next();
    return cell != nullptr ? cell->colour : 0;
  }
  // Every request carries the name Portrait, whatever its file is called. The test of the damaged
  // painting relies on that when it checks the name the document gets.
  CProjectInfo Request(const std::string& name) {
    CProjectInfo request;
    request.file.SetPath(vCString(Path(name).c_str()));
    request.name = vCString(u"Portrait");
    return request;
  }

  // The front painting saved as first.ptg and a copy of it, second.ptg,
  // opened in front of it: true once both are open.
  bool OpenASecondPainting() {
    CProjectInfo save = Request("first.ptg");
    if (Send(*backbone, backbone_msg::kSave, &save, 1) != kResultSuccess) return false;
    // A copy is needed because opening first.ptg itself would only find the document that is
    // already open and answer kResultHandled.
    fs::copy_file(root_ / "first.ptg", root_ / "second.ptg");
    CProjectInfo open = Request("second.ptg");
    return Send(*backbone, backbone_msg::kOpen, &open, 1) == kResultSuccess && Documents().GetDocumentCount() == 2;
  }

  // Belongs to the running program; SetUp only borrows it.
  CKDWBackbone* backbone = nullptr;
};

// Gives the painting, the colour state, the tracing and the guides values of their own, saves, and
// checks that a copy of the file brings each of them back.
TEST_F(BackboneDocumentsTest, APaintingSavedReopensWithItsLayersColoursTracingAndAids) {
  PaintCorner(0xFF224466u);
  SetColourFromARGB(backbone->GetColourState().primary, 0xFF996633u);
  backbone->GetColourState().metallic = 0.5f;
  Front()->canvas->tracingManager.definition.strength = 0.7f;
  Front()->guides.AddGuide(0, 120, 0);
  // Set by hand, so that the 0 expected after the save can only come from the save.
  Front()->projectInfo.modified = 1;
  CProjectInfo save = Request("portrait.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kSave, &save, 1));
  EXPECT_EQ(Front()->projectInfo.modified, 0);
  EXPECT_EQ(Front()->projectInfo.file.GetPath(), save.file.GetPath());
  ASSERT_EQ(backbone->GetRecentFiles().count, 1);
  EXPECT_TRUE(backbone->GetRecentFiles().data[0] == save.file.GetPath());
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());

  // The open file is only brought to the front again.
  CDocument* saved = Front();
  CProjectInfo again = Request("portrait.ptg");
  // OpenCase finds the file among the open documents and answers before it makes a new one, so the
  // count below stays at 1.
  EXPECT_EQ(kResultHandled, Send(*backbone, backbone_msg::kOpen, &again, 1));
  EXPECT_EQ(Documents().GetDocumentCount(), 1);

  // A copy opens as a document of its own with everything the save kept.
  fs::copy_file(root_ / "portrait.ptg", root_ / "copy.ptg");
  // The colour state belongs to the backbone and would outlast the save. It is changed here, so
  // that the values found after the open must come from the file.
  SetColourFromARGB(backbone->GetColourState().primary, 0xFF000000u);
  backbone->GetColourState().metallic = 0.0f;
  CProjectInfo open = Request("copy.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kOpen, &open, 1));
  ASSERT_EQ(Documents().GetDocumentCount(), 2);
  EXPECT_NE(Front(), saved);
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  EXPECT_EQ(Front()->projectInfo.width, saved->projectInfo.width);
  EXPECT_EQ(Front()->projectInfo.modified, 0);
  EXPECT_EQ(Front()->projectInfo.file.GetPath(), open.file.GetPath());
  EXPECT_EQ(CornerColour(), 0xFF224466u);
  // It is shown: fitted into the painting area.
  EXPECT_EQ(Front()->canvas->viewRect, saved->canvas->viewRect);
  EXPECT_FLOAT_EQ(Front()->canvas->zoom, 1.0f);
  EXPECT_EQ(ColourToARGB(backbone->GetColourState().primary), 0xFF996633u);
  EXPECT_FLOAT_EQ(backbone->GetColourState().metallic, 0.5f);
  EXPECT_FLOAT_EQ(Front()->canvas->tracingManager.definition.strength, 0.7f);
  EXPECT_TRUE(Front()->guides.HasGuides());
  // The file opened last stands first, ahead of the one saved before it.
  EXPECT_TRUE(backbone->GetRecentFiles().data[0] == open.file.GetPath());
}

// A painting file's gradient list and current gradient go to the backbone's
// gradient manager; the painting writer writes neither.
TEST_F(BackboneDocumentsTest, APaintingsGradientChunksReachTheGradientManager) {
  {
    // The block ends the life of this canvas and of the file object before kOpen reads the same
    // file.
    CCanvas canvas;
    CProjectInfo project(300, 200, vCString(u"Plain"), vCString(), nullptr);
    ASSERT_EQ(canvas.SetUp(project), kResultSuccess);
    vCFRef ref(vCString(Path("gradients.ptg").c_str()));
    vCFile file;
    ASSERT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
    ASSERT_EQ(WritePainting(&canvas, &project, &file, kSaveScrap), kResultSuccess);
    // Appends a chunk by hand: a 32-bit tag, a 64-bit length and then the payload. It returns
    // nothing because the ASSERT macros can only be used in a function that returns void.
    const auto chunk = [&file](uint32_t tag, vCMemFile& payload) {
      ASSERT_EQ(kResultSuccess, file.WriteUInt32(tag));
      ASSERT_EQ(kResultSuccess, file.WriteInt64(payload.GetLength()));
      ASSERT_EQ(kResultSuccess, file.WriteRaw(payload.OwnedBlockData(), static_cast<int32_t>(payload.GetLength())));
    };
    CTNGradient listed;
    listed.SetName(vCString(u"Listed"));
    vCMemFile entry;
    ASSERT_EQ(kResultSuccess, listed.WriteRecords(&entry));
    vCMemFile list;
    // The number of entries, which has to match the single gradient written after it.
    ASSERT_EQ(kResultSuccess, list.WriteUInt32(1));
    ASSERT_EQ(kResultSuccess, WriteChunkBytes(&list, kTagGradientListEntry, entry.OwnedBlockData(),
                                              static_cast<int32_t>(entry.GetLength())));
    chunk(kTagGradientListChunk, list);
    CTNGradient current;
    current.SetName(vCString(u"Painted"));
    vCMemFile records;
    ASSERT_EQ(kResultSuccess, current.WriteRecords(&records));
    chunk(kTagCurrentGradientChunk, records);
  }
  CProjectInfo open = Request("gradients.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kOpen, &open, 1));
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  CGradientManager& gradients = backbone->GetGradientManager();
  EXPECT_EQ(std::u16string(gradients.GetCurrentGradient().GetName().c_str()), u"Painted");
  ASSERT_EQ(gradients.GetPaintingList().count, 1);
  EXPECT_EQ(std::u16string(gradients.GetPaintingList().data[0].GetName().c_str()), u"Listed");
  // A painting's gradients go to the list kept for the painting and leave the stored list empty.
  EXPECT_EQ(gradients.GetStoredList().count, 0);

  // The painting being saved came from a file with a gradient list, so if the writer kept such
  // lists the tag would turn up in these bytes.
  CProjectInfo save = Request("saved.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kSave, &save, 1));
  std::ifstream saved(root_ / "saved.ptg", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  const uint32_t tag = kTagGradientListChunk;
  EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(&tag), 4)), std::string::npos);
}

// A painting from elsewhere names no tool: it opens with the tool in use, or
// it would take no strokes. One that names its own tool opens with that one.
TEST_F(BackboneDocumentsTest, AnOpenedPaintingPaintsWithTheToolItNamesElseWithTheToolInUse) {
  auto select = [&](int32_t id) { (void)backbone->HandleMessage(backbone_msg::kSelectTool, nullptr, id, 0, 1); };
  auto toolId = [](CToolBase* tool) { return tool != nullptr ? tool->GetToolId() : 0; };
  // The tool in use is stored in eraser.ptg by the save that follows, which makes it the painting
  // that names a tool.
  select(4906);
  CProjectInfo save = Request("eraser.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kSave, &save, 1));
  {
    // This canvas is set up on its own and no tool is ever selected on it, so plain.ptg has none
    // to name.
    CCanvas canvas;
    CProjectInfo project(300, 200, vCString(u"Plain"), vCString(), nullptr);
    ASSERT_EQ(canvas.SetUp(project), kResultSuccess);
    vCFRef ref(vCString(Path("plain.ptg").c_str()));
    vCFile file;
    ASSERT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
    ASSERT_EQ(WritePainting(&canvas, &project, &file, kSaveScrap), kResultSuccess);
  }
  // Makes the tool in use differ from the one in eraser.ptg. Otherwise the last two checks would
  // pass without the file having any say.
  select(4900);

  CProjectInfo plain = Request("plain.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kOpen, &plain, 1));
  // The width of 300 shows that plain.ptg was really read, before its tool is judged.
  ASSERT_EQ(Front()->projectInfo.width, 300);
  EXPECT_EQ(toolId(Front()->canvas->currentTool), 4900);

  // The original is still open as a document, so only a copy leads to a new load.
  fs::copy_file(root_ / "eraser.ptg", root_ / "eraser copy.ptg");
  CProjectInfo named = Request("eraser copy.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kOpen, &named, 1));
  EXPECT_EQ(toolId(Front()->canvas->currentTool), 4906);
  // The tool named in the file becomes the backbone's own current tool too, not just that of the
  // canvas.
  EXPECT_EQ(toolId(backbone->GetCurrentTool()), 4906);
}

TEST_F(BackboneDocumentsTest, AFileThatCannotBeReadLeavesNoDocumentToSaveOverIt) {
  // The file begins with two lines of text and has nothing after them, so the load fails once the
  // document for it has been made.
  Make("broken.ptg", "Vantrel Design Project file. \r\nTintora 9\r\n");
  CDocument* before = Front();
  CProjectInfo open = Request("broken.ptg");
  EXPECT_EQ(kResultInvalidFile, Send(*backbone, backbone_msg::kOpen, &open, 1));
  // The document made for the load was closed again, and the painting open before it is back in
  // front with no file to its name.
  EXPECT_EQ(Documents().GetDocumentCount(), 1);
  EXPECT_EQ(Front(), before);
  EXPECT_TRUE(Front()->projectInfo.file.GetPath().IsEmpty());
  EXPECT_EQ(Content("broken.ptg"), "Vantrel Design Project file. \r\nTintora 9\r\n");
}

// What could be read of a damaged painting opens untitled and changed, naming
// no file: a save asks for a name, and the damaged file stays as it was.
TEST_F(BackboneDocumentsTest, ADamagedPaintingOpensAsAChangedCopyThatNamesNoFile) {
  PaintCorner(0xFF336699u);
  CProjectInfo save = Request("whole.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kSave, &save, 1));
  const std::string whole = Content("whole.ptg");
  const std::vector<uint8_t> bytes(whole.begin(), whole.end());
  // Becomes the position where the lighting chunk's header starts. Cutting the file there keeps
  // every chunk before it whole and drops the rest.
  size_t cut = 0;
  for (const painting_damage::Span& span : painting_damage::ChunkList(bytes, painting_damage::kFileHead, bytes.size(), 0, 0))
    if (span.tag == painting_tag::kTagLighting) cut = span.header;
  // A cut of 0 would mean that no lighting chunk was found, and the test would go on with an empty
  // file.
  ASSERT_GT(cut, 0u);
  Make("cut.ptg", whole.substr(0, cut));

  CProjectInfo open = Request("cut.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kOpen, &open, 1));
  // The name from the request with an addition that tells the user this is a recovered copy.
  EXPECT_TRUE(Front()->projectInfo.name == u"Portrait (recovered)");
  EXPECT_TRUE(Front()->projectInfo.file.GetPath().IsEmpty());
  EXPECT_EQ(Front()->projectInfo.modified, 1);
  EXPECT_EQ(CornerColour(), 0xFF336699u);
  // Exactly one message box: the user hears of the damage, and hears of it once.
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
  // Not offered again among the recent files as if it had opened.
  EXPECT_FALSE(backbone->GetRecentFiles().count > 0 && backbone->GetRecentFiles().data[0] == open.file.GetPath());
  // The damaged file still has the bytes it was given, so the open wrote nothing back to it.
  EXPECT_EQ(Content("cut.ptg"), whole.substr(0, cut));
}

// The clone brush copies from a canvas it does not own: a painting closed or
// replaced takes the source away, so the next stroke cannot read it.
TEST_F(BackboneDocumentsTest, TheCloneSourceGoesWithItsPainting) {
  CCloneBrush* clone = nullptr;
  // Looks the brush up by its id among the program's tools, so that this is the very object the
  // closing message will clear.
  for (int32_t i = 0; i < backbone->GetTools().count; ++i)
    if (backbone->GetTools().data[i] != nullptr && backbone->GetTools().data[i]->toolId == 4923)
      clone = static_cast<CCloneBrush*>(backbone->GetTools().data[i]);
  ASSERT_NE(clone, nullptr);
  // Sets the fields directly, in place of the pen strokes that would otherwise choose a source.
  const auto takeFrom = [clone](CCanvas* canvas) {
    clone->source = canvas;
    clone->sourceIsReference = 0;
    clone->sourcePoint = Point{10, 10};
  };

  CDocument* first = Front();
  ASSERT_TRUE(OpenASecondPainting());
  CProjectInfo open = Request("second.ptg");

  // Another painting closing leaves the source alone.
  takeFrom(first->canvas);
  // The close message takes the front document, so this makes sure it is the second painting that
  // goes and not the one the brush copies from.
  ASSERT_NE(Front(), first);
  ASSERT_EQ(kResultSuccess, backbone->HandleMessage(kMessageCloseFrontDocument, nullptr, 0, 0, 1));
  ASSERT_EQ(Documents().GetDocumentCount(), 1);
  EXPECT_EQ(clone->GetSourceCanvas(), first->canvas);

  // Its own painting closing takes it.
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kOpen, &open, 1));
  ASSERT_EQ(Documents().GetDocumentCount(), 2);
  takeFrom(Front()->canvas);
  ASSERT_EQ(kResultSuccess, backbone->HandleMessage(kMessageCloseFrontDocument, nullptr, 0, 0, 1));
  // Both the getter and the field are checked, since the getter alone could give null for another
  // reason.
  EXPECT_EQ(clone->GetSourceCanvas(), nullptr);
  EXPECT_EQ(clone->source, nullptr);

  // A new painting in place of the front one takes it too.
  takeFrom(Front()->canvas);
  // A copy of the front description with only the size changed. Applying it keeps the same
  // document but replaces its painting, so here the source is cleared by ApplySettings and not by
  // a closing.
  CProjectInfo settings = Front()->projectInfo;
  settings.width = 320;
  settings.height = 240;
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kApplySettings, &settings, 1));
  EXPECT_EQ(clone->source, nullptr);
}

// A tool keeps the canvas of its last stroke, and the cursor's outline asks
// it for the view's turn at every tick: a painting closing takes its canvas
// from every tool that holds it, and leaves the others' alone.
TEST_F(BackboneDocumentsTest, NoToolKeepsTheCanvasOfAPaintingThatCloses) {
  ASSERT_GE(backbone->GetTools().count, 2);
  CToolBase* on_closing = backbone->GetTools().data[0];
  CToolBase* on_staying = backbone->GetTools().data[1];
  CDocument* staying = Front();
  ASSERT_TRUE(OpenASecondPainting());
  ASSERT_NE(Front(), staying);

  // One tool holds the canvas about to go and the other one that stays, so a clean-up that did too
  // little or too much would show.
  on_closing->canvas = Front()->canvas;
  on_staying->canvas = staying->canvas;
  ASSERT_EQ(kResultSuccess, backbone->HandleMessage(kMessageCloseFrontDocument, nullptr, 0, 0, 1));
  ASSERT_EQ(Documents().GetDocumentCount(), 1);
  EXPECT_EQ(on_closing->canvas, nullptr);
  EXPECT_EQ(on_staying->canvas, staying->canvas);
  // Set by hand above, so it is taken back by hand and the tool does not carry it into the
  // teardown.
  on_staying->canvas = nullptr;
}

TEST_F(BackboneDocumentsTest, GenerationsAreKeptOnlyForTheSaveThatAskedForThem) {
  // One more than the maximum of 26. This value and the -1 below both end at 26, because a limit
  // out of range goes to the maximum and not to the nearer bound.
  int32_t limit = 27;
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kGenerationLimit, &limit, 1));
  EXPECT_EQ(backbone->GetGenerationLimit(), 26);
  limit = -1;
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kGenerationLimit, &limit, 1));
  EXPECT_EQ(backbone->GetGenerationLimit(), 26);
  limit = 2;
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kGenerationLimit, &limit, 1));

  CProjectInfo save = Request("g.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kSave, &save, 1));
  // The bytes of the first save, kept to recognise them later in the generation file.
  const std::string first = Content("g.ptg");
  // A plain save keeps none.
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kSave, &save, 1));
  EXPECT_FALSE(fs::exists(root_ / "g_GenA.ptg"));
  // The save commands name the target first: the painting that was there
  // becomes generation A.
  PaintCorner(0xFF00FF00u);
  // This only notes the target; no file moves until the save on the next line has written its own.
  EXPECT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kRotateGenerations, &save, 1));
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kSave, &save, 1));
  // Generation A is the earlier file byte for byte, while g.ptg now holds the green corner.
  EXPECT_EQ(Content("g_GenA.ptg"), first);
  EXPECT_NE(Content("g.ptg"), first);
  CProjectInfo count = Request("g.ptg");
  EXPECT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kCountGenerations, &count, 0));
  // The count comes back in the unit field of the request, not in the result code.
  EXPECT_EQ(count.unit, 1);
  // Here the returned code is itself the answer, a plain 10.
  EXPECT_EQ(10, backbone->HandleMessage(backbone_msg::kGenerationsQuery, nullptr, 0, 0, 0));
}

TEST_F(BackboneDocumentsTest, TheRestartPaintingDeclinedLeavesTheFrontPaintingAlone) {
  const fs::path user = root_ / "data/Vantrel Design/Tintora";
  // Starts at -1, so that the 0 expected below has to be written by the message.
  int32_t exists = -1;
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kRestartPaintingExists, &exists, 0));
  EXPECT_EQ(exists, 0);
  // With no restart file in the folder, even declining is answered with an invalid file.
  EXPECT_EQ(kResultInvalidFile, backbone->HandleMessage(backbone_msg::kRestartPainting, nullptr, 0, 0, 1));

  CProjectInfo save = Request("mine.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kSave, &save, 1));
  CProjectInfo restart;
  restart.file.SetPath(vCString(tintora_test::ProgramPath((user / "TNRestart.ptg").string()).c_str()));
  restart.name = u"TNRestart";
  // The folder may not exist yet, and copy_file does not make it.
  fs::create_directories(user);
  fs::copy_file(root_ / "mine.ptg", user / "TNRestart.ptg");
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kRestartPaintingExists, &exists, 0));
  EXPECT_EQ(exists, 1);
  // A parameter of 0 declines the painting: nothing is opened, but the file still moves to its old
  // name and so is not offered again.
  ASSERT_EQ(kResultSuccess, backbone->HandleMessage(backbone_msg::kRestartPainting, nullptr, 0, 0, 1));
  EXPECT_EQ(Documents().GetDocumentCount(), 1);
  EXPECT_EQ(Front()->projectInfo.file.GetPath(), save.file.GetPath());
  EXPECT_EQ(Front()->projectInfo.modified, 0);
  EXPECT_FALSE(fs::exists(user / "TNRestart.ptg"));
  EXPECT_TRUE(fs::exists(user / "TNRestart_Old.ptg"));

  // Accepted, it opens untitled and unsaved; the earlier copy makes way.
  fs::copy_file(root_ / "mine.ptg", user / "TNRestart.ptg");
  // A parameter of 1 accepts it. An old copy is already there from the step before, so it has to
  // be deleted before this one can take its name.
  ASSERT_EQ(kResultSuccess, backbone->HandleMessage(backbone_msg::kRestartPainting, nullptr, 1, 0, 1));
  EXPECT_EQ(Documents().GetDocumentCount(), 2);
  EXPECT_TRUE(Front()->projectInfo.file.GetPath().IsEmpty());
  EXPECT_TRUE(Front()->projectInfo.name == u"Untitled");
  // A painting opened from a whole file would be unmodified; this one is marked as changed because
  // it has no file of its own.
  EXPECT_EQ(Front()->projectInfo.modified, 1);
  EXPECT_FALSE(fs::exists(user / "TNRestart.ptg"));
  EXPECT_TRUE(fs::exists(user / "TNRestart_Old.ptg"));
}

TEST_F(BackboneDocumentsTest, TheCanvasIsResizedTurnedAndMirroredWithItsDescriptionAndUndoneStepByStep) {
  const int32_t w = Front()->projectInfo.width;
  const int32_t h = Front()->projectInfo.height;
  CanvasResizeRecord resize;
  resize.newWidth = 400;
  resize.newHeight = 300;
  // Passed as the bits of the float, and above the maximum on purpose: the check below expects
  // 6000.
  resize.reserved[0] = std::bit_cast<int32_t>(9000.0f);
  resize.reserved[1] = 1;
  Front()->projectInfo.modified = 0;
  ASSERT_EQ(kResultSuccess, Send(*backbone, backbone_msg::kCanvasResize, &resize, 1));
  EXPECT_EQ(Front()->canvas->width, 400);
  EXPECT_EQ(Front()->projectInfo.width, 400);
  EXPECT_EQ(Front()->projectInfo.height, 300);
  EXPECT_FLOAT_EQ(Front()->projectInfo.resolution, 6000.0f);
  EXPECT_EQ(Front()->projectInfo.unit, 1);
  // The history has to follow the canvas's new size, or its next records would be made for the
  // wrong dimensions.
  EXPECT_EQ(Front()->undoManager.GetOpenWidth(), 400);
  EXPECT_EQ(Front()->projectInfo.modified, 1);
  // The quarter turn swaps 400 by 300 into 300 by 400, on the canvas and in the description alike.
  ASSERT_EQ(kResultSuccess, backbone->HandleMessage(backbone_msg::kRotateCanvas, nullptr, 0, 0, 1));
  EXPECT_EQ(Front()->projectInfo.width, 300);
  EXPECT_EQ(Front()->projectInfo.height, 400);
  EXPECT_EQ(Front()->canvas->width, 300);
  ASSERT_EQ(kResultSuccess, backbone->HandleMessage(backbone_msg::kMirrorCanvas, nullptr, 0, 0, 1));
  EXPECT_EQ(Front()->canvas->width, 300);
  // Undo and redo step through the three changes, the description and the
  // history's own size with them.
  struct Size {
    int32_t width, height;
  };
  // Entry i is the size after i changes: the start, the resize, the turn and the mirror. The last
  // two are equal because mirroring keeps the size.
  const Size sizes[] = {{w, h}, {400, 300}, {300, 400}, {300, 400}};
  // Checks the three places that keep a size, which must agree after each step; the step's name
  // shows up in a failure.
  auto expectSize = [&](const Size& size, const char* step) {
    EXPECT_EQ(Front()->canvas->width, size.width) << step;
    EXPECT_EQ(Front()->canvas->height, size.height) << step;
    EXPECT_EQ(Front()->projectInfo.width, size.width) << step;
    EXPECT_EQ(Front()->projectInfo.height, size.height) << step;
    EXPECT_EQ(Front()->undoManager.GetOpenWidth(), size.width) << step;
  };
  // The first undo takes back the mirror and lands on entry 2, the last one on entry 0, the size
  // at the start.
  for (int32_t i = 2; i >= 0; --i) {
    ASSERT_EQ(kResultSuccess, backbone->HandleMessage(backbone_msg::kUndo, nullptr, 0, 0, 1));
    expectSize(sizes[i], "undo");
  }
  EXPECT_EQ(Front()->undoManager.CanUndo(), 0);
  for (int32_t i = 1; i <= 3; ++i) {
    ASSERT_EQ(kResultSuccess, backbone->HandleMessage(backbone_msg::kRedo, nullptr, 0, 0, 1));
    expectSize(sizes[i], "redo");
  }
  EXPECT_EQ(Front()->undoManager.CanRedo(), 0);
}

// ---- without a running program ----

class BackboneMessagesTest : public ::testing::Test {
 protected:
  // The backbone sends its messages through these globals, so the receiver stands in for the user
  // interface and logs what reaches it.
  void SetUp() override {
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
  }
  // Both globals point at members of the fixture and must not outlive it.
  void TearDown() override {
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
  }
  void Add(const char16_t* path) {
    vCString text(path);
    ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kAddRecentFile, &text, 1));
  }
  // Copies the list into standard strings, so that a whole list can be compared at once and a
  // failure prints readably.
  std::vector<std::u16string> Recent() const {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < backbone.GetRecentFiles().count; ++i) out.emplace_back(backbone.GetRecentFiles().data[i].c_str());
    return out;
  }
  document_test::Receiver ui;
  CKDWBackbone backbone;
};

TEST_F(BackboneMessagesTest, RecentFilesKeepOneEntryAPathMostRecentFirst) {
  Add(u"C:\\a.ptg");
  Add(u"C:\\b.ptg");
  // The same path as the first one but for blanks and case. It takes the place of the earlier
  // entry, moves to the front and keeps its own spelling without the blanks.
  Add(u"  c:\\A.PTG\t");
  Add(u"   ");  // nothing to offer
  EXPECT_EQ(Recent(), (std::vector<std::u16string>{u"c:\\A.PTG", u"C:\\b.ptg"}));
  // Five entries by now; the limit of 3 set next drops the two oldest from the end.
  for (const char16_t* p : {u"1", u"2", u"3"}) Add(p);
  int32_t limit = 3;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kRecentFilesLimit, &limit, 1));
  EXPECT_EQ(Recent(), (std::vector<std::u16string>{u"3", u"2", u"1"}));
  RecentFileRequest entry;
  entry.index = 7;
  // A filled path, so that the empty answer for an index out of range is seen to overwrite it.
  entry.path = u"x";
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kRecentFileEntry, &entry, 0));
  EXPECT_TRUE(entry.path.IsEmpty());
  entry.index = 1;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kRecentFileEntry, &entry, 0));
  EXPECT_TRUE(entry.path == u"2");
  // Blanks around a path are cut for a removal just as they are for an addition.
  vCString gone(u" 2 ");
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kRemoveRecentFile, &gone, 1));
  EXPECT_EQ(Recent(), (std::vector<std::u16string>{u"3", u"1"}));
  for (const auto& [asked, kept] : {std::pair{150, 100}, std::pair{-4, 0}}) {
    limit = asked;
    ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kRecentFilesLimit, &limit, 1));
    // Overwritten before the limit is read back, so that the number checked is the one the
    // backbone stored.
    limit = -99;
    ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kRecentFilesLimit, &limit, 0));
    EXPECT_EQ(limit, kept);
  }
  // The last limit in the loop was -4, stored as 0, and that emptied the list at once.
  EXPECT_TRUE(Recent().empty());
  int32_t count = -1;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kRecentFileCount, &count, 0));
  EXPECT_EQ(count, 0);
}

// No Initialise here, so the backbone has no front document. Each case answers in its own way: an
// invalid object for the settings, out of memory for the export, and success for saving and
// undoing.
TEST_F(BackboneMessagesTest, WithoutADocumentTheDocumentCasesDoNothingOrSaySo) {
  CProjectInfo settings;
  EXPECT_EQ(kResultInvalidObject, Send(backbone, backbone_msg::kApplySettings, &settings, 1));
  EXPECT_EQ(kResultOutOfMemory, backbone.HandleMessage(backbone_msg::kExportImage, nullptr, 0, 0, 1));
  EXPECT_EQ(kResultSuccess, Send(backbone, backbone_msg::kSave, &settings, 1));
  EXPECT_EQ(kResultSuccess, backbone.HandleMessage(backbone_msg::kUndo, nullptr, 0, 0, 1));
  // Points at a real record first, so the null that is expected must have been written by the
  // message.
  CProjectInfo* front = &settings;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kFrontDescription, &front, 0));
  EXPECT_EQ(front, nullptr);
}

TEST_F(BackboneMessagesTest, UndoWhileTheCanvasIsBusyAnswersAtOnce) {
  // Makes the front document that the rest of this test works on.
  ASSERT_EQ(kResultSuccess, backbone.Initialise());
  CDocument* front = backbone.GetDocumentManager().GetFrontDocument();
  front->projectInfo.modified = 0;
  front->canvas->busy = 1;
  ui.log.clear();
  EXPECT_EQ(kResultSuccess, backbone.HandleMessage(backbone_msg::kUndo, nullptr, 0, 0, 1));
  EXPECT_EQ(front->projectInfo.modified, 0);
  // The undo was answered inside the backbone and never reached the user interface.
  EXPECT_TRUE(ui.Of(backbone_msg::kUndo).empty());
  front->canvas->busy = 0;
  EXPECT_EQ(kResultSuccess, backbone.HandleMessage(backbone_msg::kRedo, nullptr, 0, 0, 1));
  // The redo has nothing to bring back, yet it marks the painting as modified and goes on to the
  // user interface, since only a blocked canvas stops it.
  EXPECT_EQ(front->projectInfo.modified, 1);
  EXPECT_EQ(ui.Of(backbone_msg::kRedo).size(), 1u);
  int32_t can = -1;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kCanUndo, &can, 0));
  EXPECT_EQ(can, 0);
  // The resolution and the unit of the front painting.
  float resolution = 9000.0f;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kResolution, &resolution, 1));
  resolution = 0.0f;
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kResolution, &resolution, 0));
  // The 9000 written above was clamped, and the local was set to 0 in between, so 6000 is the
  // stored value.
  EXPECT_FLOAT_EQ(resolution, 6000.0f);
  int32_t modified = 0;
  // Writing a 0 through this message clears the flag that the redo and the resolution had set.
  ASSERT_EQ(kResultSuccess, Send(backbone, backbone_msg::kModifiedWord, &modified, 1));
  EXPECT_EQ(front->projectInfo.modified, 0);
}

}  // namespace

// The tools the symmetry paints its copies with follow the tool chosen, and
// the tools that ask the backbone for the canvas they paint on get the front
// one.
TEST_F(BackboneDocumentsTest, ASymmetricPaintingsCopiesFollowTheToolChosenAndTheFrontCanvasIsAnswered) {
  auto select = [&](int32_t id) { return backbone->HandleMessage(backbone_msg::kSelectTool, nullptr, id, 0, 1); };
  // Collects the tool ids of the copies on the front painting; the list is empty when there are
  // none.
  auto copyIds = [&] {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < Front()->symmetry.GetCopyCount(); ++i) ids.push_back(Front()->symmetry.GetCopy(i)->GetToolId());
    return ids;
  };
  ASSERT_EQ(kResultSuccess, select(4900));
  Front()->symmetry.SetActive(1, 0);
  EXPECT_EQ(copyIds(), (std::vector<int32_t>{4900, 4900, 4900}));
  ASSERT_EQ(kResultSuccess, select(4906));
  // The copies that already existed changed with the selection, without symmetry being turned off
  // and on again.
  EXPECT_EQ(copyIds(), (std::vector<int32_t>{4906, 4906, 4906}));
  Front()->symmetry.SetActive(0, 0);
  ASSERT_EQ(kResultSuccess, select(4900));
  EXPECT_TRUE(copyIds().empty()) << "no copies while symmetry is off";

  // Null at first, so that a match with the front canvas shows the message wrote its answer
  // through the pointer.
  CCanvas* canvas = nullptr;
  ASSERT_EQ(kResultSuccess, Send(*backbone, 0xFF001144u, &canvas, 0));
  EXPECT_EQ(canvas, Front()->canvas);
}
