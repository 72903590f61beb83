#include "app/document/gradient_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/document/document.h"
#include "app/document/document_test_support.h"
#include "app/document/resource_collection.h"
#include "app/document/script_manager.h"
#include "app/tools/gradient/gradient_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

using gradient_test::LeBytes;

// A script manager in the state the test gives it, keeping the gradients it
// was asked to record.
class GradientRecordingScript : public CScriptManager {
 public:
  ScriptState GetState() const override { return state; }
  // The name is kept even when answer is a failure, so a test can see that the event was asked for
  // and still have the recording fail.
  ResultCode WriteCurrentGradientEvent(const CTNGradient& gradient) override {
    recorded.push_back(std::u16string(gradient.GetName().c_str()));
    return answer;
  }
  ScriptState state = kScriptIdle;
  ResultCode answer = kResultSuccess;
  std::vector<std::u16string> recorded;
};

// A collection as the program's services make it, noting its end.
class GradientCollectionStandIn : public CTN3ResourceCollection {
 public:
  explicit GradientCollectionStandIn(int32_t* destroyed) : destroyed_(destroyed) {}
  ~GradientCollectionStandIn() override { ++*destroyed_; }

 private:
  // The count lives outside the collection, so it can be read after the collection was deleted.
  int32_t* destroyed_;
};

// Makes a fresh collection at each call and notes the owner it was asked for; destroyed counts the
// collections that have ended. An empty choice plays the user who cancels.
class GradientServicesStandIn : public CGradientManagerServices {
 public:
  CTN3ResourceCollection* OpenGradientCollection(vCCmdTarget* owner, ResultCode* result) override {
    owners.push_back(owner);
    *result = kResultSuccess;
    return new GradientCollectionStandIn(&destroyed);
  }
  ResultCode ChoosePhotoshopGradientFile(vCFRef* out) override {
    if (choice.empty()) return kResultHandled;
    out->SetPathText(vCString(choice.c_str()));
    return kResultSuccess;
  }
  std::vector<vCCmdTarget*> owners;
  std::u16string choice;
  int32_t destroyed = 0;
};

// Stops are spread from 0 in steps of 1 / stops: two of them lie at 0 and 0.5, none at 1. With
// stops 0 the gradient gets a name and no colour stop.
CTNGradient Named(const char16_t* name, int32_t stops = 1) {
  CTNGradient gradient;
  gradient.SetName(vCString(name));
  for (int32_t i = 0; i < stops; ++i) {
    CTNGradientPoint stop;
    stop.location = static_cast<float>(i) / static_cast<float>(stops);
    SetStopColour(stop, 1.0f, 0.5f, 0.25f);
    gradient.AddColourStop(stop);
  }
  return gradient;
}

// The expected bytes come from the gradient's own writer, so a comparison tests the chunks the
// manager puts around the records, not the records' format.
LeBytes RecordsOf(const CTNGradient& gradient) {
  vCMemFile stream;
  EXPECT_EQ(kResultSuccess, gradient.WriteRecords(&stream));
  LeBytes bytes;
  return bytes.Raw(stream.OwnedBlockData(), static_cast<size_t>(stream.GetLength()));
}

// A list chunk's payload: the count, then the entries as given.
LeBytes ListPayload(uint32_t count, const std::vector<LeBytes>& entries) {
  LeBytes payload;
  // The count is taken from the caller and not from entries, so that a test can let the two
  // disagree.
  payload.U32(count);
  for (const LeBytes& entry : entries) payload.Chunk(kTagGradientListEntry, entry);
  return payload;
}

std::vector<std::u16string> Names(const vCArray<CTNGradient>& list) {
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < list.count; ++i) names.push_back(std::u16string(list.data[i].GetName().c_str()));
  return names;
}

class GradientManagerTest : public document_test::ReceiverFixture {
 protected:
  void SetUp() override {
    ReceiverFixture::SetUp();
    plat::HeadlessDialogs::Reset();
    // The backbone answers the front document and passes the gradient
    // messages on to the manager, as its chain does.
    backbone.answer = [this](uint32_t message, vCCmdTarget* sender, int64_t param, int32_t set) -> ResultCode {
      if (message == gradient_msg::kFrontDocument && set == 0) {
        *reinterpret_cast<CDocument**>(static_cast<intptr_t>(param)) = front;
      }
      // The sender is checked so that just the messages the manager sent itself come back to it;
      // its handler does not send this message again, so there is no loop.
      if (message == gradient_msg::kCurrentGradient && sender == &manager) {
        return manager.HandleMessage(message, sender, ParamLow(param), ParamHigh(param), set);
      }
      return kResultSuccess;
    };
  }
  void TearDown() override {
    // The registration is global and would outlast the test; the test without services counts on
    // finding none.
    SetGradientManagerServices(nullptr);
    ReceiverFixture::TearDown();
  }

  ResultCode SetCurrent(const CTNGradient& gradient) {
    // The parameter is the address of a pointer to the gradient, so a local pointer is needed
    // whose address can be sent.
    const CTNGradient* chosen = &gradient;
    return document_test::Send(manager, gradient_msg::kCurrentGradient, &chosen, 1);
  }
  // The size is given apart from the bytes, since the reader has to cope with one that is 0,
  // larger than the data or counted with the chunk's header.
  ResultCode ReadList(const LeBytes& bytes, int64_t size, int32_t selector) {
    vCMemFile stream;
    gradient_test::Load(stream, bytes.bytes);
    return manager.ReadGradientList(&stream, size, selector);
  }

  CGradientManager manager;
  CDocument* front = nullptr;
};

TEST_F(GradientManagerTest, ASetGradientIsCopiedAnnouncedAndHandedOut) {
  EXPECT_EQ(manager.GetCurrentGradient().GetColourStopCount(), 0) << "it starts as the colour pair's ramp";
  CTNGradient chosen = Named(u"Copper", 2);
  ASSERT_EQ(kResultSuccess, SetCurrent(chosen));
  // The source is renamed after the set: a manager that had kept a reference to it would now show
  // the new name.
  chosen.SetName(vCString(u"changed"));
  EXPECT_EQ(std::u16string(manager.GetCurrentGradient().GetName().c_str()), u"Copper");
  EXPECT_EQ(manager.GetCurrentGradient().GetColourStopCount(), 2);
  const auto told = backbone.Of(gradient_msg::kGradientChanged);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].param, ParamFromPointer(&manager.GetCurrentGradient()));
  EXPECT_EQ(told[0].set, 1);

  CTNGradient* handed = nullptr;
  EXPECT_EQ(kResultSuccess, document_test::Send(manager, gradient_msg::kCurrentGradient, &handed, 0));
  EXPECT_EQ(handed, &manager.GetCurrentGradient());
  // Without a parameter, or with no gradient behind it, nothing happens.
  EXPECT_EQ(kResultSuccess, manager.HandleMessage(gradient_msg::kCurrentGradient, nullptr, 0, 0, 0));
  EXPECT_EQ(kResultSuccess, manager.HandleMessage(gradient_msg::kCurrentGradient, nullptr, 0, 0, 1));
  const CTNGradient* none = nullptr;
  EXPECT_EQ(kResultSuccess, document_test::Send(manager, gradient_msg::kCurrentGradient, &none, 1));
  // Still the one notice of the first set, so neither the queries nor the empty sets announced
  // anything.
  EXPECT_EQ(backbone.Of(gradient_msg::kGradientChanged).size(), 1u);
  EXPECT_EQ(std::u16string(manager.GetCurrentGradient().GetName().c_str()), u"Copper");
}

TEST_F(GradientManagerTest, ASetIsRecordedOnlyWhileTheFrontDocumentRecords) {
  ASSERT_EQ(kResultSuccess, SetCurrent(Named(u"No document")));
  CDocument document;
  auto* script = new GradientRecordingScript();
  document.SetScriptManager(script);
  front = &document;
  ASSERT_EQ(kResultSuccess, SetCurrent(Named(u"Idle")));
  script->state = kScriptPlaying;
  ASSERT_EQ(kResultSuccess, SetCurrent(Named(u"Playing")));
  script->state = kScriptRecording;
  ASSERT_EQ(kResultSuccess, SetCurrent(Named(u"Recorded")));
  EXPECT_EQ((std::vector<std::u16string>{u"Recorded"}), script->recorded);
  // A failing record still changes the gradient and tells of it first.
  script->answer = kResultFileReadWriteError;
  EXPECT_EQ(kResultFileReadWriteError, SetCurrent(Named(u"Full disk")));
  EXPECT_EQ(std::u16string(manager.GetCurrentGradient().GetName().c_str()), u"Full disk");
  // Five sets were made, from No document to Full disk, and each was announced, the one whose
  // recording failed included.
  EXPECT_EQ(backbone.Of(gradient_msg::kGradientChanged).size(), 5u);
  // The document ends with this test body, so the backbone must not hand out its address
  // afterwards.
  front = nullptr;
}

TEST_F(GradientManagerTest, TheSettingsGetTheStoredListAndTheCurrentGradient) {
  GradientServicesStandIn services;
  SetGradientManagerServices(&services);
  ASSERT_EQ(kResultSuccess, manager.OpenCollection());
  ASSERT_NE(manager.GetCollection(), nullptr);
  EXPECT_EQ(services.owners, (std::vector<vCCmdTarget*>{&manager}));

  // With the stored list empty only the current gradient goes.
  ASSERT_EQ(kResultSuccess, SetCurrent(Named(u"Now", 3)));
  vCMemFile settings;
  ASSERT_EQ(kResultSuccess, document_test::Send(manager, gradient_msg::kWriteSettings, &settings, 1));
  const LeBytes current = LeBytes().Chunk(kTagCurrentGradientChunk, RecordsOf(Named(u"Now", 3)));
  EXPECT_EQ(std::vector<uint8_t>(settings.OwnedBlockData(), settings.OwnedBlockData() + settings.GetLength()),
            current.bytes);

  // The stored list goes as one chunk, the same bytes as it was read from,
  // before the current gradient.
  const LeBytes list = LeBytes().Chunk(
      kTagGradientListChunk, ListPayload(3, {RecordsOf(Named(u"A")), RecordsOf(Named(u"B")), RecordsOf(Named(u"C"))}));
  // The size passed here counts the chunk's header too; the reader accepts it because the size in
  // the header is not larger.
  ASSERT_EQ(kResultSuccess, ReadList(list, static_cast<int64_t>(list.bytes.size()), 1));
  EXPECT_EQ(Names(manager.GetStoredList()), (std::vector<std::u16string>{u"A", u"B", u"C"}));
  settings.Reset();
  ASSERT_EQ(kResultSuccess, document_test::Send(manager, gradient_msg::kWriteSettings, &settings, 1));
  LeBytes both = list;
  both.Append(current);
  EXPECT_EQ(std::vector<uint8_t>(settings.OwnedBlockData(), settings.OwnedBlockData() + settings.GetLength()),
            both.bytes);
}

TEST_F(GradientManagerTest, ADamagedListIsRefusedAndLeavesTheListAsItWas) {
  const LeBytes good = LeBytes().Chunk(
      kTagGradientListChunk, ListPayload(2, {RecordsOf(Named(u"Kept")), RecordsOf(Named(u"Too"))}));
  // Size 0 leaves the length to the chunk's own header. Both lists get the same two names, so the
  // same check serves for either after each damaged case.
  ASSERT_EQ(kResultSuccess, ReadList(good, 0, 1));
  ASSERT_EQ(kResultSuccess, ReadList(good, 0, 0));

  LeBytes badSecond = RecordsOf(Named(u"Bad", 0));
  // A stop before its count, which it then does not meet.
  badSecond.Chunk(kTagColourStop, LeBytes());
  badSecond.Chunk(kTagColourStopCount, LeBytes().U32(4));
  // The first entry is good and the second fails, so the case shows that New, already read by
  // then, does not slip into the list.
  const LeBytes damaged = ListPayload(2, {RecordsOf(Named(u"New")), badSecond});
  LeBytes wrongTag;
  wrongTag.U32(1).Chunk(0xFF004381u, RecordsOf(Named(u"X")));
  LeBytes tooLarge;
  // One byte over the limit: the size is refused before the zeros are read as records.
  tooLarge.U32(1).Chunk(kTagGradientListEntry, LeBytes().Raw(std::vector<uint8_t>(10001, 0).data(), 10001));
  LeBytes empty;
  empty.U32(1).Chunk(kTagGradientListEntry, LeBytes());
  const LeBytes tooMany = LeBytes().U32(kMostListedGradients + 1);
  LeBytes moreThanHeld;
  // Fifty are claimed with the bytes of one, so the reading must stop either at the count or where
  // the second entry's header is missing.
  moreThanHeld.U32(50).Chunk(kTagGradientListEntry, RecordsOf(Named(u"Only")));
  const std::vector<uint8_t> megabyte(kMostGradientListBytes, 0);
  LeBytes tooLong;
  // The payload is 1000004 bytes, the count and a million zeros, so it is over the limit although
  // it lists no gradient.
  tooLong.U32(0).Raw(megabyte.data(), megabyte.size());
  LeBytes sizeZero;
  // This one brings its own header and so goes in unwrapped; its first four bytes are the list
  // tag, which makes the reader take the zero after them as the chunk's size.
  sizeZero.U32(kTagGradientListChunk).I64(0).U32(0);
  const struct {
    LeBytes payload;
    // Whether the payload is wrapped in a chunk. Either form is read with the payload's size, so
    // both ways into the reader meet damaged data.
    bool whole;
    const char* what;
  } cases[] = {
      {damaged, true, "a damaged second gradient"},
      {wrongTag, false, "an entry of another tag"},
      {tooLarge, true, "an entry of 10001 bytes"},
      {empty, false, "an empty entry"},
      {tooMany, false, "100001 gradients"},
      {moreThanHeld, true, "more gradients than the bytes hold"},
      {tooLong, false, "more than 1000000 bytes"},
      {sizeZero, false, "a chunk of size 0"},
  };
  for (const auto& c : cases) {
    for (const int32_t selector : {0, 1}) {
      const LeBytes bytes = c.whole ? LeBytes().Chunk(kTagGradientListChunk, c.payload) : c.payload;
      EXPECT_EQ(kResultInvalidFile, ReadList(bytes, static_cast<int64_t>(c.payload.bytes.size()), selector))
          << c.what;
    }
    EXPECT_EQ(Names(manager.GetStoredList()), (std::vector<std::u16string>{u"Kept", u"Too"})) << c.what;
    EXPECT_EQ(Names(manager.GetPaintingList()), (std::vector<std::u16string>{u"Kept", u"Too"})) << c.what;
  }
  // A payload claiming more than the stream holds.
  EXPECT_EQ(kResultInvalidFile, ReadList(ListPayload(0, {}), 100, 1));

  // A list of none empties the chosen list only.
  ASSERT_EQ(kResultSuccess, ReadList(ListPayload(0, {}), 4, 0));
  // Four bytes are the shortest payload, a count of 0; the empty list is swapped in for the
  // painting list alone.
  EXPECT_EQ(manager.GetPaintingList().count, 0);
  EXPECT_EQ(manager.GetStoredList().count, 2);
}

TEST_F(GradientManagerTest, ACurrentGradientReadFromAChunkReplacesTheOldOneOnlyWhenWhole) {
  ASSERT_EQ(kResultSuccess, SetCurrent(Named(u"Old")));
  LeBytes records = RecordsOf(Named(u"New", 2));
  vCMemFile stream;
  gradient_test::Load(stream, records.bytes);
  ASSERT_EQ(kResultSuccess, manager.ReadCurrentGradient(&stream, static_cast<int64_t>(records.bytes.size())));
  EXPECT_EQ(std::u16string(manager.GetCurrentGradient().GetName().c_str()), u"New");
  EXPECT_EQ(backbone.Of(gradient_msg::kGradientChanged).size(), 2u);

  // Counts that the stops do not meet.
  LeBytes broken = RecordsOf(Named(u"Broken"));
  broken.Chunk(kTagOpacityStopCount, LeBytes().U32(3));
  gradient_test::Load(stream, broken.bytes);
  EXPECT_EQ(kResultInvalidFile, manager.ReadCurrentGradient(&stream, static_cast<int64_t>(broken.bytes.size())));
  EXPECT_EQ(std::u16string(manager.GetCurrentGradient().GetName().c_str()), u"New");
  EXPECT_EQ(manager.GetCurrentGradient().GetColourStopCount(), 2);
}

class GradientImportTest : public GradientManagerTest {
 protected:
  void SetUp() override {
    GradientManagerTest::SetUp();
    // Registered after the base's set-up and taken back by the base's TearDown, before services
    // ends with the fixture object.
    SetGradientManagerServices(&services);
  }
  vCFRef File(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder.root() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    vCFRef file;
    file.SetPathText(vCString(folder.Path(name).c_str()));
    return file;
  }
  static std::vector<uint8_t> TwoGradients() {
    gradient_test::Gradient5 a;
    a.name = u"Sea";
    a.stops = {{"RGBC", {{"Bl  ", 255}}, "UsrS", 0, 50}};
    gradient_test::Gradient5 b = a;
    b.name = u"Sky";
    return gradient_test::PhotoshopFile5({a, b}).bytes;
  }

  GradientServicesStandIn services;
  tintora_test::TempFolder folder{"gradient-import"};
};

TEST_F(GradientImportTest, AnImportWithoutAListReplacesTheStoredListAndMakesItsFirstCurrent) {
  const vCFRef file = File("two.grd", TwoGradients());
  ASSERT_EQ(kResultSuccess, manager.ImportPhotoshopGradientFile(&file, nullptr));
  EXPECT_EQ(Names(manager.GetStoredList()), (std::vector<std::u16string>{u"Sea", u"Sky"}));
  // Sea became current by way of the backbone: the manager sent the set message and the fixture's
  // answer gave it back.
  EXPECT_EQ(std::u16string(manager.GetCurrentGradient().GetName().c_str()), u"Sea");

  // Into a list of the caller's: the manager's lists stay.
  vCArray<CTNGradient> own;
  ASSERT_EQ(kResultSuccess, manager.ImportPhotoshopGradientFile(&file, &own));
  EXPECT_EQ(Names(own), (std::vector<std::u16string>{u"Sea", u"Sky"}));
  own.Free();

  // A file of no gradients changes nothing.
  const vCFRef none = File("none.grd", gradient_test::PhotoshopFile3({}).bytes);
  ASSERT_EQ(kResultSuccess, SetCurrent(Named(u"Mine")));
  ASSERT_EQ(kResultSuccess, manager.ImportPhotoshopGradientFile(&none, nullptr));
  EXPECT_EQ(manager.GetStoredList().count, 2);
  EXPECT_EQ(std::u16string(manager.GetCurrentGradient().GetName().c_str()), u"Mine");
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST_F(GradientImportTest, AGradientTooLargeForTheListIsLeftOutOfItsChunk) {
  gradient_test::Gradient5 small;
  small.name = u"Small";
  small.stops = {{"RGBC", {{"Rd  ", 255}}, "UsrS", 0, 50}};
  // 200 stops take more than the 10000 bytes a list entry may have.
  gradient_test::Gradient5 large = small;
  large.name = u"Large";
  large.stops.assign(200, small.stops[0]);
  const vCFRef file = File("large.grd", gradient_test::PhotoshopFile5({small, large, small}).bytes);
  ASSERT_EQ(kResultSuccess, manager.ImportPhotoshopGradientFile(&file, nullptr));
  // The limit belongs to the chunk, not to the import: the list in memory keeps all three.
  ASSERT_EQ(manager.GetStoredList().count, 3);
  vCMemFile settings;
  ASSERT_EQ(kResultSuccess, manager.WriteGradientList(&settings));
  // Writing left the position at the end, and the reader starts wherever the stream stands.
  settings.Rewind();
  CGradientManager again;
  ASSERT_EQ(kResultSuccess, again.ReadGradientList(&settings, settings.GetLength(), 1));
  // Had the chunk counted 3, the reader would have found no third entry and refused the whole
  // list, so this also proves that a count of 2 was written back.
  EXPECT_EQ(Names(again.GetStoredList()), (std::vector<std::u16string>{u"Small", u"Small"}));
  EXPECT_EQ(settings.GetPosition(), settings.GetLength());
}

TEST_F(GradientImportTest, ACancelledChoiceEndsQuietlyAndABadFileIsShown) {
  // No file named, the user cancels.
  EXPECT_EQ(kResultSuccess, manager.ImportPhotoshopGradientFile(nullptr, nullptr));
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  // The user chooses one.
  const vCFRef file = File("chosen.grd", TwoGradients());
  services.choice = std::u16string(file.GetPath().c_str());
  EXPECT_EQ(kResultSuccess, manager.ImportPhotoshopGradientFile(nullptr, nullptr));
  EXPECT_EQ(manager.GetStoredList().count, 2);

  std::vector<uint8_t> bytes = TwoGradients();
  bytes[5] = 4;  // version 4
  const vCFRef bad = File("bad.grd", bytes);
  EXPECT_EQ(kResultInvalidFile, manager.ImportPhotoshopGradientFile(&bad, nullptr));
  // The file opens and then fails in its contents, which is the failure that is shown; the stored
  // list keeps the two gradients of the file chosen before.
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
  EXPECT_EQ(manager.GetStoredList().count, 2);
  vCFRef missing;
  missing.SetPathText(vCString(folder.Path("missing.grd").c_str()));
  EXPECT_NE(kResultSuccess, manager.ImportPhotoshopGradientFile(&missing, nullptr));
}

TEST_F(GradientManagerTest, WithoutServicesThereIsNoCollectionAndTheCollectionGoesWithTheManager) {
  EXPECT_EQ(kResultCreateFailed, manager.OpenCollection());
  EXPECT_EQ(manager.GetCollection(), nullptr);
  GradientServicesStandIn services;
  SetGradientManagerServices(&services);
  {
    // The inner block ends this manager while services is still there to count. The second opening
    // deletes the first collection, the end of the block the second, so the count goes from 1 to
    // 2.
    CGradientManager owner;
    ASSERT_EQ(kResultSuccess, owner.OpenCollection());
    ASSERT_EQ(kResultSuccess, owner.OpenCollection());
    EXPECT_EQ(services.destroyed, 1) << "opening again replaces the collection";
  }
  EXPECT_EQ(services.destroyed, 2);
}

}  // namespace
