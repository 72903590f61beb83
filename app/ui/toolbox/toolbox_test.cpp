/*
 * Checks the toolbox's behaviour in memory and its file format, by building chunk bytes by hand
 * and comparing them with what the toolbox reads and writes. The byte builders nest: values go
 * into payloads, payloads into tagged chunks, and chunks into entries and whole files, which reach
 * the toolbox through a memory stream or a file in a temporary folder. A listener records what the
 * toolbox posts, and several tests clear that record just before the step they measure. The file
 * tests add a folder to the plain fixture, while the stencil test at the end runs on a bench of
 * its own.
 */
#include "app/ui/toolbox/toolbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/layers/layer_manager.h"
#include "app/tools/stencils/stencil_test_support.h"
#include "app/tools/stencils/stencil_widget.h"
#include "app/ui/command_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/image_widget.h"
#include "platform/testing/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine: 48 becomes 48, 0, 0, 0.
void Put32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put64(Bytes& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// Each UTF-16 unit takes two bytes, low byte first. No length and no terminator are added; callers
// that need a line end or a NUL put it into the text.
void PutText(Bytes& out, const std::u16string& text) {
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
}
// One chunk of the given payload.
Bytes Chunk(uint32_t tag, const Bytes& payload) {
  Bytes out;
  Put32(out, tag);
  // The size counts the payload alone, without the 4 bytes of the tag and the 8 of the size
  // itself, so a chunk takes 12 bytes more than its size says.
  Put64(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
// Comes to 16 bytes: a 12-byte chunk header and the value's 4. Negative values and colours above
// 0x7FFFFFFF keep their bit pattern through the casts.
Bytes Int32Chunk(uint32_t tag, int32_t value) {
  Bytes payload;
  Put32(payload, static_cast<uint32_t>(value));
  return Chunk(tag, payload);
}
// A string chunk as a memory stream writes it: text, CR LF and a NUL.
Bytes StringChunk(uint32_t tag, const std::u16string& text) {
  Bytes payload;
  // The NUL is added as a string of length one, because a literal is measured up to its first NUL
  // and one written inside it would be lost.
  PutText(payload, text + u"\r\n" + std::u16string(1, u'\0'));
  return Chunk(tag, payload);
}
// Keeps the parts in the order given, which matters to readers that expect one chunk before
// another.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
void Fill(vCMemFile& file, const Bytes& bytes) {
  // Emptying the file first keeps a longer earlier content from showing behind the new bytes.
  file.SetLength(0);
  file.Rewind();
  if (!bytes.empty()) file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end, so without this a reader would start where nothing is
  // left.
  file.Rewind();
}

// The header chunk as it stands on the disk, without a NUL.
Bytes HeaderChunk(const std::u16string& text) {
  Bytes payload;
  PutText(payload, text + u"\r\n");
  return Chunk(toolbox::kHeaderTag, payload);
}

// An entry of a kind whose record holds only its position.
Bytes Entry(int32_t kind, const Bytes& record) {
  // The kind goes before the record because it decides how the record is read; an entry that
  // starts with its record is dropped, as the content test below shows.
  return Chunk(toolbox::kEntry, Join({Int32Chunk(toolbox::kEntryKind, kind), Chunk(toolbox::kEntryRecord, record)}));
}
Bytes PickerRecord(const std::u16string& collection, const std::u16string& item, int32_t position) {
  return Join({Int32Chunk(toolbox::kRecordPosition, position), StringChunk(1000, collection), StringChunk(1001, item)});
}

// Keeps what the toolbox posts.
class Listener : public CTN3UIBaseObject {
 public:
  // Keeps messages from 0xFF001100 to 0xFF0011FF, compared by their upper 24 bits, and answers
  // success to the rest without recording them. The two parameter halves are joined into one
  // 64-bit value, so a test can compare it directly.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    if ((message & 0xFFFFFF00u) == 0xFF001100u) got.push_back({message, JoinParam(low, high)});
    return kResultSuccess;
  }
  int Count(uint32_t message) const {
    int n = 0;
    for (const auto& [m, p] : got) n += m == message ? 1 : 0;
    return n;
  }
  // Message and joined parameter in order of arrival, so the first and last entries tell how an
  // operation began and ended.
  std::vector<std::pair<uint32_t, int64_t>> got;
};

class ToolboxTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // If this fails, gtest skips the test body but still runs TearDown, where deleting the two
    // pointers, still null, does nothing.
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    toolbox_ = new CTN4Toolbox();
    listener_ = new Listener();
  }
  // Undoes SetUp in reverse: the listener and the toolbox go before the base fixture takes down
  // what it set up ahead of them.
  void TearDown() override {
    delete listener_;
    delete toolbox_;
    CommandTest::TearDown();
  }
  CTN3SwatchManager* Swatches() { return manager_.GetSwatchManager(); }
  // The caller owns the new picker until it hands it to a toolbox or a group. Its position is left
  // as constructed, so a test that cares about order sets it afterwards.
  CTN4ToolboxPicker* Picker(const char16_t* collection, const char16_t* item) {
    auto* picker = new CTN4ToolboxPicker();
    picker->collection_name = vCString(collection);
    picker->item_name = vCString(item);
    return picker;
  }
  std::vector<std::u16string> PickerNamesInOrder() const {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < toolbox_->GetOrder().count; ++i) {
      // An item of another kind gives a question mark instead of being skipped, so the list stays
      // as long as the order and a stray item fails the comparison.
      const auto* picker = dynamic_cast<const CTN4ToolboxPicker*>(toolbox_->GetOrder().data[i]);
      names.push_back(picker != nullptr ? picker->item_name.c_str() : u"?");
    }
    return names;
  }

  CTN4Toolbox* toolbox_ = nullptr;
  Listener* listener_ = nullptr;
};

// A tracing item without settings writes no chunks of its own.
CTN4ToolboxTracing* BareTracing() {
  auto* item = new CTN4ToolboxTracing();
  delete item->settings;
  // Clearing the pointer after the delete keeps later code from reaching the freed settings.
  item->settings = nullptr;
  return item;
}

TEST_F(ToolboxTest, ToolboxFileBytesAreExact) {
  CTN4ToolboxTracing* item = BareTracing();
  toolbox_->AddObject(item, 1);
  // The item gets its place in the order here, and the expected record below holds that place as
  // position 0.
  toolbox_->AppendToOrder(item);
  ASSERT_EQ(toolbox_->CountObjects(), 1);
  std::filesystem::path folder = tintora_test::MakeTempFolder("toolbox");
  const vCFRef file(vCString(tintora_test::PathBelow(folder, "kept.tbx").c_str()));
  toolbox_->SaveToolboxFileTo(file);

  std::ifstream in(folder / "kept.tbx", std::ios::binary);
  const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Kind 5 takes 16 bytes, and the record takes a 12-byte header around a 16-byte position chunk,
  // 28 in all, which makes the 44 checked next.
  const Bytes entry_payload = Join({Int32Chunk(1, 5), Chunk(2, Int32Chunk(1, 0))});
  EXPECT_EQ(entry_payload.size(), 44u) << "an empty-name entry without fields of its own";
  const Bytes content = Join({Int32Chunk(3, 2), Chunk(0, entry_payload), Int32Chunk(11, 183)});
  const Bytes expected = Join({HeaderChunk(u"TINTORA 5 TOOLBOX FILE"), Chunk(0xFF004580u, content)});
  // Bytes 4 to 11 are the header chunk's size field. The text has 22 characters and CR LF makes
  // 24, at two bytes each 48; a NUL written after them would make it 50.
  EXPECT_EQ(Bytes(expected.begin() + 4, expected.begin() + 12), (Bytes{48, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(written, expected);
  // Written beside its name and put in place: nothing else is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all(folder);
}

TEST_F(ToolboxTest, TheHeaderIsLookedForInTheFirstFiveChunks) {
  struct Case {
    const char* what;
    int before;  // chunks in front of the header
    std::u16string text;
    bool accepted;
  };
  // The two texts accepted are the ones numbered 5 and 4, matched without regard to case or
  // surrounding blanks. Four chunks in front put the header fifth, the last place looked at; five
  // put it sixth and the file is refused.
  const std::vector<Case> cases = {
      {"first", 0, u"TINTORA 5 TOOLBOX FILE", true},
      {"second", 1, u"TINTORA 5 TOOLBOX FILE", true},
      {"fifth", 4, u"TINTORA 5 TOOLBOX FILE", true},
      {"sixth", 5, u"TINTORA 5 TOOLBOX FILE", false},
      {"older, any case, blanks around", 0, u" \ttintora 4 Toolbox File \r\n", true},
      {"another text", 0, u"TINTORA 6 TOOLBOX FILE", false},
  };
  for (const Case& c : cases) {
    Bytes bytes;
    for (int i = 0; i < c.before; ++i) bytes = Join({bytes, Int32Chunk(77, i)});
    bytes = Join({bytes, HeaderChunk(c.text), Chunk(toolbox::kContentTag, Int32Chunk(3, 2))});
    vCMemFile file;
    Fill(file, bytes);
    // Starts the check in the middle of the first chunk's header, so it passes only if the check
    // goes back to the start by itself.
    file.Seek(7);
    EXPECT_EQ(CTN4Toolbox::IsToolboxFile(&file), c.accepted) << c.what;
    EXPECT_EQ(file.GetPosition(), 0) << c.what << ": rewound";
  }
  vCMemFile cut;
  // Three bytes are too few even for a tag, so the check has to answer false on a read that fails
  // part way.
  Fill(cut, Bytes{4, 0, 0});
  EXPECT_FALSE(CTN4Toolbox::IsToolboxFile(&cut));
}

TEST_F(ToolboxTest, ReadingContentReplacesItemsAndSwatchesAndDropsWhatIsBroken) {
  // The old picker and the old swatch are there to be replaced; if reading merely added to them,
  // the counts of one below would come out higher.
  toolbox_->AddObject(Picker(u"Old", u"old"), 0);
  int32_t id = -1;
  ASSERT_EQ(Swatches()->AddSwatch(1, 0xFF112233u, vCString(u"old"), 0, &id), kResultSuccess);

  // A colour of 0 counts as never set, so this swatch is dropped although it has a name.
  const Bytes unset = Chunk(toolbox::kSwatch, Join({Int32Chunk(8, 0), StringChunk(9, u"never set")}));
  const Bytes red =
      Chunk(toolbox::kSwatch,
            Join({Int32Chunk(8, static_cast<int32_t>(0xFFFF0000u)), Int32Chunk(10, 1), StringChunk(9, u"  Red \t")}));
  // Of the three entries one survives: kind 99 is unknown and the last has no kind in front of its
  // record. Neither makes the whole read fail, and the swatch list and value after them are still
  // read.
  const Bytes content = Join({
      Int32Chunk(3, 2),
      Entry(6, PickerRecord(u"Mine", u"kept", 3)),
      Entry(99, PickerRecord(u"Mine", u"unknown kind", 0)),
      Chunk(0, Join({Int32Chunk(2, 6)})),  // no kind chunk first
      Chunk(toolbox::kSwatchList, Join({Int32Chunk(6, 0), unset, red})),
      Int32Chunk(11, 77),
  });
  vCMemFile stream;
  Fill(stream, content);
  listener_->got.clear();
  ASSERT_EQ(toolbox_->ReadContent(&stream), kResultSuccess);

  ASSERT_EQ(toolbox_->CountObjects(), 1);
  EXPECT_EQ(PickerNamesInOrder(), std::vector<std::u16string>{u"kept"});
  // The record says position 3, but the rebuild after reading closes the gap, so the single item
  // ends at 0.
  EXPECT_EQ(toolbox_->GetOrder().data[0]->GetPosition(), 0) << "rebuilt";
  ASSERT_EQ(Swatches()->CountSwatches(1), 1) << "the old swatch replaced, the colour-0 one dropped";
  EXPECT_EQ(Swatches()->SwatchAt(1, 0)->colour, 0xFFFF0000u);
  // The blanks and the tab around the stored name are trimmed in reading.
  EXPECT_EQ(std::u16string(Swatches()->SwatchAt(1, 0)->name.c_str()), u"Red");
  EXPECT_EQ(toolbox_->persisted_value, 77);
  // One message covers the whole replacement, however many swatches were removed, dropped or
  // added.
  EXPECT_EQ(listener_->Count(toolbox::kSwatchSetsChanged), 1);
  EXPECT_EQ(listener_->Count(toolbox::kToolboxChanged), 1);
}

TEST_F(ToolboxTest, AContentOfEveryKindIsReadWhole) {
  std::ifstream in(std::string(TINTORA_TESTDATA_DIR) + "/toolbox/every_kind.tbc", std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  vCMemFile stream;
  Fill(stream, bytes);
  // The result is not tested here; what was kept is checked piece by piece below.
  toolbox_->ReadContent(&stream);
  // No painting answers for the layer, so its item is dropped.
  EXPECT_EQ(toolbox_->CountObjects(), 6);
  std::vector<int32_t> kinds;
  for (int32_t i = 0; i < toolbox_->GetOrder().count; ++i) kinds.push_back(toolbox_->GetOrder().data[i]->GetKind());
  // Six items are kept but five are in the order. The sixth is the tracing item of kind 5, which
  // is looked up through its group further down.
  EXPECT_EQ(kinds, (std::vector<int32_t>{0, 0, 6, 3, 4})) << "by position; the tracing item has none";
  // The static casts rest on the kinds checked just above, where places 0 and 1 are both kind 0,
  // the presets.
  const auto* old = static_cast<const CTN4ToolboxPreset*>(toolbox_->GetOrder().data[0]);
  EXPECT_EQ(old->tool_command, static_cast<int32_t>(0xB2DFA073u));
  const auto* wet = static_cast<const CTN4ToolboxPreset*>(toolbox_->GetOrder().data[1]);
  EXPECT_EQ(std::u16string(wet->GetName().c_str()), u"Wet");
  ASSERT_NE(wet->preview, nullptr);
  EXPECT_EQ(wet->preview->GetWidth(), 3);
  const CTN4ToolboxObjectHolder* tracings = toolbox_->FindGroup(toolbox::kTracing, 0);
  ASSERT_NE(tracings, nullptr);
  const auto* tracing = static_cast<const CTN4ToolboxTracing*>(tracings->items.data[0]);
  ASSERT_NE(tracing->GetFile(), nullptr);
  EXPECT_EQ(std::u16string(tracing->GetFile()->GetPath().c_str()), u"C:\\Pictures\\trace.png");
  EXPECT_EQ(tracing->settings->offset.y, -4);
  ASSERT_EQ(Swatches()->CountSwatches(1), 2);
  EXPECT_EQ(Swatches()->SwatchAt(1, 1)->colour, 0x8000FF00u);
}

TEST_F(ToolboxTest, RebuildingTheOrderClosesGapsAndAppendsDuplicates) {
  struct Item {
    const char16_t* name;
    int32_t position;
  };
  // The positions cover a gap, a duplicate and -1, which means no place in the order. The items
  // are added out of sequence, so adding order alone cannot give the expected result.
  const std::vector<Item> items = {{u"a", 9}, {u"b", 0}, {u"c", -1}, {u"d", 5}, {u"e", 0}};
  for (const Item& item : items) {
    CTN4ToolboxPicker* picker = Picker(u"C", item.name);
    picker->SetPosition(item.position);
    ASSERT_EQ(toolbox_->AddObject(picker, 1), kResultSuccess);
  }
  toolbox_->RebuildOrder();
  // b keeps 0, d's 5 and a's 9 close up; e meets b's place taken and joins
  // the end; c stays outside the order.
  EXPECT_EQ(PickerNamesInOrder(), (std::vector<std::u16string>{u"b", u"d", u"a", u"e"}));
  for (int32_t i = 0; i < toolbox_->GetOrder().count; ++i) EXPECT_EQ(toolbox_->GetOrder().data[i]->GetPosition(), i);
  // The item with position -1 still belongs to the toolbox, so all five are counted though four
  // are in the order.
  EXPECT_EQ(toolbox_->CountObjects(), 5);
}

TEST_F(ToolboxTest, RemovingAnItemTakesItOutOfTheOrderByIdentity) {
  std::vector<uint32_t> serials;
  for (const char16_t* name : {u"a", u"b", u"c"}) {
    CTN4ToolboxPicker* picker = Picker(u"C", name);
    // The serial is taken before the item is handed over, since removal goes by serial and the
    // pointer should not be used once the item is gone.
    serials.push_back(picker->GetSerial());
    toolbox_->AddObject(picker, 0);
  }
  // Positions 0, 1, 2; removing a leaves b and c at 1 and 2 (stale), and
  // removing c must still find c, not the entry at index 2.
  toolbox_->RemoveObject(serials[0], 1);
  toolbox_->RemoveObject(serials[2], 1);
  EXPECT_EQ(PickerNamesInOrder(), std::vector<std::u16string>{u"b"});
  EXPECT_EQ(toolbox_->GetOrder().data[0]->GetPosition(), 1) << "positions change only at the next rebuild";
  EXPECT_EQ(listener_->Count(toolbox::kItemRemoved), 2);
  toolbox_->RemoveObject(12345, 1);
  EXPECT_EQ(listener_->Count(toolbox::kItemRemoved), 3) << "posted whether or not an item was found";
}

TEST_F(ToolboxTest, SamenessIsTheKindsOwn) {
  // These makers set just the fields that sameness compares for their kind, so each case below
  // differs in one respect at most.
  auto preset = [](int32_t tool, const char16_t* category, const char16_t* name) {
    auto* item = new CTN4ToolboxPreset();
    item->tool_command = tool;
    item->collection_name = vCString(category);
    item->item_name = vCString(name);
    return item;
  };
  auto layer = [](int32_t id) {
    auto* item = new CTN4ToolboxLayer();
    item->layer_id = id;
    return item;
  };
  auto stencil = [](uint32_t serial) {
    auto* item = new CTN4ToolboxStencil();
    item->stencil_serial = serial;
    return item;
  };
  auto reference = [](uint32_t serial) {
    auto* item = new CTN4ToolboxRef();
    item->reference_serial = serial;
    return item;
  };
  // The settings are changed after SetFile, so the strength given here is the one the comparison
  // sees.
  auto tracing = [](const char16_t* path, float strength) {
    auto* item = new CTN4ToolboxTracing();
    const vCFRef file{vCString(path)};
    item->SetFile(&file);
    item->settings->strength = strength;
    return item;
  };
  struct Case {
    const char* what;
    CTN4ToolboxObject* kept;
    CTN4ToolboxObject* added;
    bool same;
  };
  // A preset is the same only if tool, collection and name all agree. Layers, stencils and
  // references go by their id alone. Two tracing items without a file are not the same, even with
  // equal settings.
  const Case cases[] = {
      {"preset, names differing in case", preset(1, u"Oils", u"Thick"), preset(1, u"OILS", u"thick"), true},
      {"preset of another tool", preset(1, u"Oils", u"Thick"), preset(2, u"Oils", u"Thick"), false},
      {"preset, empty and non-empty", preset(1, u"", u"Thick"), preset(1, u"Oils", u"Thick"), false},
      {"picker", Picker(u"Wheels", u"Warm"), Picker(u"wheels", u"WARM"), true},
      {"picker, other item", Picker(u"Wheels", u"Warm"), Picker(u"Wheels", u"Cold"), false},
      {"layer", layer(7), layer(7), true},
      {"other layer", layer(7), layer(8), false},
      {"stencil", stencil(3), stencil(3), true},
      {"other stencil", stencil(3), stencil(4), false},
      {"reference", reference(5), reference(5), true},
      {"other reference", reference(5), reference(6), false},
      {"tracing, path in another case", tracing(u"C:\\a\\b.png", 0.4f), tracing(u"c:\\A\\B.PNG", 0.4f), true},
      {"tracing, other settings", tracing(u"C:\\a\\b.png", 0.4f), tracing(u"C:\\a\\b.png", 0.5f), false},
      {"tracing without a file", new CTN4ToolboxTracing(), new CTN4ToolboxTracing(), false},
  };
  for (const Case& c : cases) {
    CTN4ToolboxObjectHolder group;
    // The group takes its kind from the item it holds, because a group answers false for an item
    // of another kind and the true cases would then fail.
    group.kind = c.kept->GetKind();
    group.items.Add(c.kept);
    EXPECT_EQ(group.ContainsSame(c.added), c.same) << c.what;
    // ContainsSame merely compares, so the added item stays with the test, which deletes it.
    delete c.added;
  }
  CTN4ToolboxObjectHolder presets;
  presets.kind = toolbox::kPreset;
  CTN4ToolboxPicker* picker = Picker(u"a", u"b");
  EXPECT_FALSE(presets.ContainsSame(picker)) << "another kind is never the same";
  delete picker;
}

TEST_F(ToolboxTest, AddingAnItemTheSameAsOneKeptChangesNothing) {
  toolbox_->AddObject(Picker(u"Wheels", u"Warm"), 0);
  listener_->got.clear();
  backbone_.sent.clear();
  // A duplicate is reported as success, not as an error, so a caller cannot tell from the result
  // whether the item was kept. Only a null item gives a bad parameter.
  EXPECT_EQ(toolbox_->AddObject(Picker(u"WHEELS", u"warm"), 0), kResultSuccess);
  EXPECT_EQ(toolbox_->CountObjects(), 1);
  EXPECT_TRUE(listener_->got.empty());
  EXPECT_TRUE(backbone_.sent.empty());
  EXPECT_EQ(toolbox_->AddObject(nullptr, 0), kResultBadParameter);
}

TEST_F(ToolboxTest, TheNamePromptConfirmsOrRemovesANewItem) {
  auto* stencil = new CTN4ToolboxStencil();
  stencil->stencil_serial = 4;
  const uint32_t serial = stencil->GetSerial();
  toolbox_->AddObject(stencil, 0);
  // The new item is in the toolbox and its order at once; what waits for the name is the message
  // that it is ready.
  EXPECT_EQ(listener_->Count(toolbox::kItemReady), 0) << "shown only once named";
  EXPECT_EQ(toolbox_->IndexInOrder(stencil), 0);

  CTN4DialogCustomDataArray data;
  // The first entry marks the answer as belonging to the toolbox's name prompt, and the second
  // carries the serial that leads back to the item.
  AddDialogData(data, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(toolbox::kNamePromptTitle), -1));
  AddDialogData(data, CTN4DialogCustomData(toolbox::kItemKey, static_cast<int32_t>(serial), 0));
  StringPromptAnswer answer{vCString(u"Mask"), &data};
  // The message carries the address of the answer, split into two 32-bit halves. The answer and
  // the array it points to must therefore stay alive until HandleMessage returns.
  const int64_t param = ParamFromPointer(&answer);
  toolbox_->HandleMessage(toolbox::kStringConfirmed, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(std::u16string(stencil->GetName().c_str()), u"Mask");
  EXPECT_EQ(listener_->Count(toolbox::kItemReady), 1);

  auto* other = new CTN4ToolboxStencil();
  other->stencil_serial = 5;
  AddDialogData(data, CTN4DialogCustomData(0, 0, 0));
  // The answer points to this array, so changing the serial here turns the same parameter towards
  // the second stencil.
  data.data[1].value = other->GetSerial();
  toolbox_->AddObject(other, 0);
  listener_->got.clear();
  toolbox_->HandleMessage(toolbox::kStringCancelled, nullptr, ParamLow(param), ParamHigh(param), 1);
  // Cancelling removes the second stencil alone, from both the toolbox and the order; the named
  // one stays.
  EXPECT_EQ(toolbox_->CountObjects(), 1);
  EXPECT_EQ(toolbox_->GetOrder().count, 1);
  EXPECT_EQ(listener_->Count(toolbox::kItemRemoved), 0) << "removed without notice";
  FreeDialogDataArray(data);
}

TEST_F(ToolboxTest, OlderPresetToolIdsConvert) {
  // The cases sit at the ends of two runs of old ids. From 0xB2DFA06F to 0xB2DFA07F and from
  // 0xB2DFA083 to 0xB2DFA085 the ends move up by 3, as 0xB2DFA06F becomes 0xB2DFA072. The ids
  // tested just outside those runs give -1.
  const std::pair<uint32_t, int32_t> cases[] = {
      {0xB2DFA06Fu, static_cast<int32_t>(0xB2DFA072u)},
      {0xB2DFA07Fu, static_cast<int32_t>(0xB2DFA082u)},
      {0xB2DFA080u, -1},
      {0xB2DFA082u, -1},
      {0xB2DFA083u, static_cast<int32_t>(0xB2DFA086u)},
      {0xB2DFA085u, static_cast<int32_t>(0xB2DFA088u)},
      {0xB2DFA06Eu, -1},
      {0xB2DFA086u, -1},
  };
  for (const auto& [old_id, current] : cases) EXPECT_EQ(ConvertOldToolCommand(old_id), current) << std::hex << old_id;
}

TEST_F(ToolboxTest, APresetRecordTakesTheLaterToolChunk) {
  // The record names its tool twice, by an old number in 1000 and by name in 1004. The name comes
  // later and wins, matched without its blanks and without regard to case.
  const Bytes record = Join({Int32Chunk(1, 0), Int32Chunk(1000, static_cast<int32_t>(0xB2DFA070u)),
                             StringChunk(1004, u" pencil "), StringChunk(1001, u"Dry"), StringChunk(1002, u"Soft")});
  vCMemFile stream;
  Fill(stream, record);
  CTN4ToolboxObject* item = CTN4Toolbox::CreateObject(toolbox::kPreset, &stream);
  ASSERT_NE(item, nullptr);
  auto* preset = static_cast<CTN4ToolboxPreset*>(item);
  EXPECT_EQ(preset->tool_command, static_cast<int32_t>(FindCommandIdByName(vCString(u"Pencil"))));
  EXPECT_EQ(std::u16string(preset->collection_name.c_str()), u"Dry");

  // Written back: 1004 by name, never 1000.
  vCMemFile entry;
  ASSERT_EQ(preset->WriteRecord(&entry), kResultSuccess);
  entry.Seek(kChunkHeaderSize);
  vCMemFile again;
  // WriteRecord wraps the record in a chunk, while CreateObject expects the bare payload, so the
  // chunk header is left out of the copy.
  again.CopyFrom(entry, kChunkHeaderSize, entry.GetLength() - kChunkHeaderSize);
  again.Rewind();
  CTN4ToolboxObject* copy = CTN4Toolbox::CreateObject(toolbox::kPreset, &again);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(preset->IsSame(*copy));
  delete copy;
  delete item;
}

// Adds a fresh folder for each test, so files of the same name in different tests cannot meet.
class ToolboxFileTest : public ToolboxTest {
 protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    folder_ = tintora_test::MakeTempFolder("toolbox");
  }
  void TearDown() override {
    // Runs while the base fixture is still up, and takes along whatever files the test left in the
    // folder.
    std::filesystem::remove_all(folder_);
    ToolboxTest::TearDown();
  }
  // Builds the path only; the file need not exist, which lets tests use it for files still to be
  // written.
  vCFRef FileBelow(const char* name) const { return vCFRef(vCString(tintora_test::PathBelow(folder_, name).c_str())); }
  vCFRef Picture(const char* name, int32_t width, int32_t height) const {
    const vCFRef file = FileBelow(name);
    CImage image(width, height);
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(SaveImageToFile(&file, &image, vCString(u"PNG"), nullptr), kResultSuccess);
    return file;
  }
  std::filesystem::path folder_;
};

TEST_F(ToolboxFileTest, TracingThumbnailsFitFiftyByFiftyWithoutEnlarging) {
  const struct {
    int32_t width, height, thumb_width, thumb_height;
  } cases[] = {{400, 100, 50, 12}, {100, 400, 12, 50}, {30, 20, 30, 20}};
  // The longer side is brought to 50 and the other follows with its fraction cut off: 400 by 100
  // shrinks by 8 to 50 by 12.5, hence 12. A picture of 30 by 20 already fits and keeps its size.
  for (const auto& c : cases) {
    CTN4ToolboxTracing item;
    const vCFRef file = Picture("trace.png", c.width, c.height);
    ASSERT_EQ(item.SetFile(&file), kResultSuccess);
    ASSERT_NE(item.thumbnail, nullptr);
    EXPECT_EQ(item.thumbnail->GetWidth(), c.thumb_width) << c.width << "x" << c.height;
    EXPECT_EQ(item.thumbnail->GetHeight(), c.thumb_height) << c.width << "x" << c.height;
    EXPECT_TRUE(SameTextIgnoringCase(item.settings->path, file.GetPath()));
  }
}

TEST_F(ToolboxFileTest, ATracingItemReadBackKnowsItsFile) {
  const vCFRef file = Picture("trace.png", 60, 40);
  auto* item = new CTN4ToolboxTracing();
  item->SetFile(&file);
  item->settings->strength = 0.7f;
  vCMemFile entry;
  ASSERT_EQ(item->WriteRecord(&entry), kResultSuccess);
  vCMemFile record;
  record.CopyFrom(entry, kChunkHeaderSize, entry.GetLength() - kChunkHeaderSize);
  record.Rewind();
  CTN4ToolboxObject* read = CTN4Toolbox::CreateObject(toolbox::kTracing, &record);
  ASSERT_NE(read, nullptr);
  auto* tracing = static_cast<CTN4ToolboxTracing*>(read);
  ASSERT_NE(tracing->GetFile(), nullptr);
  // Sameness of tracing items covers path and settings, so this one check shows that both the file
  // and the changed strength survived writing and reading.
  EXPECT_TRUE(item->IsSame(*read)) << "the same image with the same settings";
  // The 60 by 40 picture is reduced to a width of 50, so the item read back has a thumbnail fitted
  // like a new one.
  EXPECT_EQ(tracing->thumbnail->GetWidth(), 50);
  vCString name;
  read->GetDisplayName(&name);
  // The display name is the file's name without folder and extension.
  EXPECT_EQ(std::u16string(name.c_str()), u"trace");

  // Clears what building and reading the items may have sent, so the single notification counted
  // below comes from Use.
  backbone_.sent.clear();
  EXPECT_EQ(read->Use(), kResultSuccess);
  EXPECT_EQ(backbone_.Notified(0xFF000038u).size(), 1u) << "the canvas takes the settings";
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());

  // With the picture gone, Use must notice at the time of the click, although the item was read
  // while the file existed; it then tells the user which file is missing.
  std::filesystem::remove(folder_ / "trace.png");
  read->Use();
  const auto boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"A file could not be located."), std::u16string::npos);
  EXPECT_NE(boxes[0].text.find(u"trace.png"), std::u16string::npos);
  delete read;
  delete item;
}

TEST_F(ToolboxFileTest, SavingAndLoadingKeepsWhatAToolboxFileHolds) {
  auto* layer = new CTN4ToolboxLayer();
  layer->layer_id = 11;
  // The layer manager knows layer 11 at index 0.
  backbone_.answer = [](uint32_t message, int64_t param, int32_t set) {
    auto* record = reinterpret_cast<LayerPropertyParam*>(static_cast<intptr_t>(param));
    // Answers just the question for a layer's index and leaves other messages untouched. The layer
    // id arrives in the record's second field and the index goes back in the same record: 11 gives
    // 0, any other id gives -1. Without this answer the layer item would count as having no layer.
    if (set == 0 && message == kMessageIndexOfLayerById && record != nullptr) {
      record->SetInteger(record->second == 11 ? 0 : -1);
    }
    return kResultSuccess;
  };
  toolbox_->AddObject(Picker(u"Wheels", u"Warm"), 0);
  toolbox_->AddObject(layer, 0);
  toolbox_->AddObject(Picker(u"Wheels", u"Cold"), 0);
  Swatches()->AddSwatch(1, 0xFF00FF00u, vCString(u"%%"), 0, nullptr);

  // A painting holds every kind; a toolbox file leaves the layer out.
  vCMemFile painting;
  // The last argument chooses the kind of content: 0 for a painting, 1 for a toolbox file. The
  // toolbox is the same in both calls, so the shorter result comes from the layer left out.
  ASSERT_EQ(toolbox_->WriteContent(&painting, 0), kResultSuccess);
  vCMemFile stand_alone;
  ASSERT_EQ(toolbox_->WriteContent(&stand_alone, 1), kResultSuccess);
  EXPECT_GT(painting.GetLength(), stand_alone.GetLength());

  const vCFRef file = FileBelow("shelf.tbx");
  toolbox_->SaveToolboxFileTo(file);
  // Empties the toolbox first, so that what is found after loading can only have come from the
  // file.
  toolbox_->ClearToolbox();
  EXPECT_FALSE(toolbox_->HasContent());

  listener_->got.clear();
  // Forgets message boxes from earlier steps, since each box found after the load is reported as a
  // failure with its text.
  plat::HeadlessDialogs::Reset();
  toolbox_->LoadToolboxFileFrom(file);
  for (const auto& box : plat::HeadlessDialogs::MessageBoxes())
    ADD_FAILURE() << std::string(box.text.begin(), box.text.end());
  EXPECT_EQ(PickerNamesInOrder(), (std::vector<std::u16string>{u"Warm", u"Cold"}));
  ASSERT_EQ(Swatches()->CountSwatches(1), 1);
  EXPECT_EQ(std::u16string(Swatches()->SwatchAt(1, 0)->name.c_str()), u"%%") << "the placeholder is kept";
  // Stops here if there are fewer than two messages, since the first and last could then be the
  // same entry or not exist. A load begins with parameter 0 and ends with 1, around whatever else
  // is posted.
  ASSERT_GE(listener_->got.size(), 2u);
  EXPECT_EQ(listener_->got.front(), std::make_pair(toolbox::kFileLoading, int64_t{0}));
  EXPECT_EQ(listener_->got.back(), std::make_pair(toolbox::kFileLoading, int64_t{1}));
}

TEST_F(ToolboxFileTest, ALoadEndsWithTheLastContentChunk) {
  const Bytes first = Join({Int32Chunk(3, 2), Entry(6, PickerRecord(u"A", u"first", 0)), Int32Chunk(11, 1)});
  const Bytes second = Join({Int32Chunk(3, 2), Entry(6, PickerRecord(u"B", u"second", 0)), Int32Chunk(11, 2)});
  // The unknown chunk 42 between the two contents must be skipped, not end the load. Each content
  // replaces the one before it, so both the item and the value 2 come from the second.
  const Bytes bytes = Join({HeaderChunk(u"TINTORA 5 TOOLBOX FILE"), Chunk(toolbox::kContentTag, first),
                            Int32Chunk(42, 0), Chunk(toolbox::kContentTag, second)});
  std::ofstream(folder_ / "two.tbx", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  toolbox_->LoadToolboxFileFrom(FileBelow("two.tbx"));
  EXPECT_EQ(PickerNamesInOrder(), std::vector<std::u16string>{u"second"});
  EXPECT_EQ(toolbox_->persisted_value, 2);

  std::ofstream(folder_ / "other.tbx", std::ios::binary) << "not a toolbox";
  toolbox_->LoadToolboxFileFrom(FileBelow("other.tbx"));
  // The dialogs are not reset between the two loads, so a count of one also shows that the first
  // file raised no message box.
  ASSERT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u) << "refused";
  EXPECT_NE(plat::HeadlessDialogs::MessageBoxes()[0].text.find(u"\"other.tbx\""), std::u16string::npos)
      << "naming the file";
  EXPECT_EQ(PickerNamesInOrder(), std::vector<std::u16string>{u"second"}) << "and nothing replaced";
}

TEST_F(ToolboxFileTest, SaveToolboxWritesOnlyWhenThereIsContent) {
  // Having nothing to save is a success, not an error, and the user is not asked for a file name.
  EXPECT_EQ(toolbox_->SaveToolboxFile(), kResultSuccess);
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty()) << "no dialog for an empty toolbox";

  // Only swatches: the content is chunks 3, 5 and 11.
  Swatches()->AddSwatch(1, 0xFF0000FFu, vCString(u"Blue"), 0, nullptr);
  vCMemFile content;
  ASSERT_EQ(toolbox_->WriteContent(&content, 1), kResultSuccess);
  // Steps over the header of the chunk that wraps the whole content, so the loop sees the chunks
  // inside it.
  content.Seek(kChunkHeaderSize);
  std::vector<uint32_t> tags;
  while (content.IsAtEnd() == 0) {
    uint32_t tag = 0;
    int64_t size = 0;
    content.ReadUInt32(tag);
    content.ReadInt64(size);
    tags.push_back(tag);
    // The position is already behind this chunk's header, so adding the payload size lands on the
    // next tag without reading the payload. Nested chunks are therefore not listed.
    content.Seek(content.GetPosition() + size);
  }
  // No chunk with tag 0 appears, because without items there are no entries to write.
  EXPECT_EQ(tags, (std::vector<uint32_t>{3, 5, 11}));
}

// A stencil's item finds it by its id: its name, its picture drawn small, a
// click that shows or hides it and its menu's states; once the stencil goes
// the item finds nothing.
TEST(ToolboxStencilItem, StandsForItsStencilUntilItGoes) {
  stencil_test::Bench bench;
  stencil_test::FakeStencilUI ui;
  // The first stencil of the program's run takes id 0.
  g_stencilIdCounter = 0;
  // This stencil is here to hold id 0, while the test works with the second one. An item that
  // finds no stencil can then be told apart from one that wrongly falls back to the first.
  CFrisketWidget* first = bench.Place(stencil_test::Solid(64, 32, 255), kStencilMask, 60, 45);
  CFrisketWidget* stencil = bench.Place(stencil_test::Solid(64, 32, 255), kStencilMask, 60, 45);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(stencil, nullptr);
  ASSERT_EQ(first->Idx, 0) << "ids start at 0";
  stencil->name = vCString(u"Edge");
  CTN4ToolboxStencil item;
  item.stencil_serial = static_cast<uint32_t>(stencil->Idx);

  vCString name;
  item.GetDisplayName(&name);
  EXPECT_EQ(std::u16string(name.c_str()), u"Edge");

  CImWidget picture;
  constexpr uint32_t kBlank = 0x12345678u;
  auto* image = new CImage(40, 40);
  // Fills the image with a single known colour, so that a pixel of any other value must have been
  // drawn later.
  CImNav(image).Fill(kBlank);
  ASSERT_EQ(picture.SetImage(image, 0, 0), kResultSuccess);
  const auto changed = [&] {
    // Asks the widget for its image on every call instead of keeping the first one, so the count
    // holds even if drawing puts another image in its place.
    CImNav nav(picture.GetImage());
    int32_t n = 0;
    for (int32_t y = 0; y < nav.GetHeight(); ++y)
      for (int32_t x = 0; x < nav.GetWidth(); ++x) n += nav.GetRow(y)[x] != kBlank ? 1 : 0;
    return n;
  };
  EXPECT_EQ(item.DrawPreview(&picture, 0), kResultSuccess);
  EXPECT_GT(changed(), 0) << "the stencil drawn into the preview";

  // Returns the ticked and the disabled menu items as vectors, in the order GetMenuStates gives
  // them, which the comparisons below rely on.
  const auto states = [&](CTN4ToolboxObject& of) {
    vCArray<int32_t> ticked;
    vCArray<int32_t> disabled;
    of.GetMenuStates(&ticked, &disabled, nullptr);
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> out;
    for (int32_t i = 0; i < ticked.count; ++i) out.first.push_back(static_cast<uint32_t>(ticked.data[i]));
    for (int32_t i = 0; i < disabled.count; ++i) out.second.push_back(static_cast<uint32_t>(disabled.data[i]));
    // The values have been copied out by now, so the arrays can be released before returning.
    ticked.Free();
    disabled.Free();
    return out;
  };
  // The clicks below toggle, so the stencil must start visible for the first one to hide it.
  ASSERT_NE(stencil->IsVisible(), 0);
  EXPECT_EQ(states(item).first, std::vector<uint32_t>{kStencilModeItems[kStencilMask]});
  EXPECT_EQ(item.Use(), kResultSuccess);
  EXPECT_EQ(stencil->IsVisible(), 0) << "a click hides it";
  // When hidden, the hide item is ticked ahead of the mode, which stays ticked; when visible, the
  // mode stands alone.
  EXPECT_EQ(states(item).first, (std::vector<uint32_t>{kStencilHideItem, kStencilModeItems[kStencilMask]}));
  EXPECT_TRUE(states(item).second.empty());
  EXPECT_EQ(item.Use(), kResultSuccess);
  EXPECT_NE(stencil->IsVisible(), 0) << "and the next shows it";

  // A ruler ticks its edges' units and greys what a ruler cannot do.
  CFrisketWidget* ruler = bench.manager.AddStencil(nullptr, kStencilRuler, kStencilMask, vCString(), &bench.canvas, 10, 10);
  ASSERT_NE(ruler, nullptr);
  CTN4ToolboxStencil ruler_item;
  ruler_item.stencil_serial = static_cast<uint32_t>(ruler->Idx);
  EXPECT_EQ(CTN4ToolboxStencil::MenuOf(*ruler), kRulerMenu);
  // The units index their item tables, so the expected ticks follow whatever units the new ruler
  // starts with.
  EXPECT_EQ(states(ruler_item).first, (std::vector<uint32_t>{kStencilModeItems[kStencilMask],
                                                             kStencilUnitAItems[ruler->UnitA],
                                                             kStencilUnitBItems[ruler->UnitB]}));
  EXPECT_EQ(states(ruler_item).second, (std::vector<uint32_t>{kStencilInvertItem, kStencilAddToLibraryItem}));

  // Read back from a painting: the stencil saved under id 77 is found; an id
  // no stencil was saved under stands for none, not for the first stencil.
  stencil->storedId = 77;
  const auto read = [](CTN4ToolboxStencil& into, uint32_t saved) {
    vCMemFile payload;
    EXPECT_EQ(payload.WriteUInt32(saved), kResultSuccess);
    payload.Rewind();
    // ReadField gets the field's tag and its size of 4 bytes apart from the stream, so the payload
    // holds the bare id without a chunk header.
    return into.ReadField(1000, 4, &payload);
  };
  CTN4ToolboxStencil back;
  ASSERT_EQ(read(back, 77), kResultSuccess);
  // The item keeps the id the stencil has in this run, not the saved 77, because later lookups go
  // by the running id.
  EXPECT_EQ(back.stencil_serial, static_cast<uint32_t>(stencil->Idx));
  // An id that matches nothing is still read successfully, so one missing stencil does not spoil
  // the reading of a painting.
  ASSERT_EQ(read(back, 78), kResultSuccess);
  EXPECT_EQ(back.FindStencil(), nullptr);
  back.GetDisplayName(&name);
  // Without a stencil to take a name from, the item shows a fixed text from the resources.
  EXPECT_EQ(std::u16string(name.c_str()), std::u16string(toolbox::TextOf(0xB2D06019u).c_str()));

  ASSERT_EQ(bench.manager.DeleteStencils(stencil), kResultSuccess);
  // The item holds an id and looks the stencil up each time, so after the deletion it gets null
  // instead of a pointer to a freed widget.
  EXPECT_EQ(item.FindStencil(), nullptr);
  // Restores the blank colour, since the earlier preview is still in the image and would be
  // counted as drawn.
  CImNav(picture.GetImage()).Fill(kBlank);
  EXPECT_EQ(item.DrawPreview(&picture, 0), kResultSuccess);
  // Drawing and clicking still report success when the stencil is gone; they simply have nothing
  // to act on.
  EXPECT_EQ(item.Use(), kResultSuccess);
  EXPECT_EQ(changed(), 0) << "a stencil that is gone draws nothing";
  EXPECT_TRUE(states(item).first.empty());
  item.GetDisplayName(&name);
  EXPECT_EQ(std::u16string(name.c_str()), std::u16string(toolbox::TextOf(0xB2D06019u).c_str()));
}

}  // namespace
