// Tool presets: the file a tool's settings are written into, read back
// whole or by its header, refused when it is no preset of this version or is
// damaged, and applied to its tool.
#include "app/ui/tool_preset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/backbone.h"
#include "app/tools/painting/oil/oil_brush.h"
#include "app/tools/painting/pencil/pencil_new.h"
#include "app/ui/command_table.h"
#include "app/ui/command_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "platform/testing/temp_folder.h"

namespace tool_preset_test {
namespace {

// The payload behind param differs by message: the two HLS messages carry three floats, kMetallic
// one float, kCurrentToolId an int32_t and kCurrentToolObject a CToolBase pointer. The answer
// installed in SetUp casts by these shapes, so an id and its cast must change together.
constexpr uint32_t kPrimaryHLS = 0xFF00118Au;
constexpr uint32_t kSecondaryHLS = 0xFF00118Fu;
constexpr uint32_t kMetallic = 0xFF00107Fu;
constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kCurrentToolObject = 0xFF00110Cu;

// Puts the lowest byte first whatever the host's byte order: Le(2, 4) gives 02 00 00 00. bytes may
// be at most 8, since a shift by 64 or more is undefined for a uint64_t.
std::string Le(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
  return out;
}
// Copies the bit pattern, because a cast to uint32_t would convert the number instead: 0.25f has
// to become 00 00 80 3E, not zero.
std::string F32(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return Le(bits, 4);
}
// The size counts the payload alone, not the 12 bytes of tag and size before it. Chunk(2, Le(2,
// 4)) therefore takes 16 bytes and states a size of 4.
std::string Chunk(uint32_t tag, const std::string& payload) { return Le(tag, 4) + Le(payload.size(), 8) + payload; }
// A text as a disk file holds it: UTF-16, then CR LF.
std::string Text(const std::u16string& text) {
  std::string out;
  for (const char16_t c : text + u"\r\n") out += Le(c, 2);
  return out;
}
// The two chunks a valid file has to begin with, 68 bytes in all: 12 + 40 for the text (18
// characters, CR and LF, two bytes each) and 12 + 4 for the version.
std::string Header() { return Chunk(1, Text(u"Tintora3ToolPreset")) + Chunk(2, Le(2, 4)); }

// Stands in for the application around a preset. The backbone's questions are answered from the
// members below, so a test chooses the current tool by pointing current_ at oil_ or pencil_, and
// the primary colour a preset sends back lands in told_. The expected files are built by hand from
// Chunk, not by the writer under test, so a mistake shared by writer and reader still shows.
class ToolPresetTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Serves both directions: with set zero it fills what param points to, otherwise param holds
    // the value being told. Only the primary colour is kept; other values told are accepted and
    // dropped.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      auto* floats = reinterpret_cast<float*>(param);
      if (set != 0) {
        if (message == kPrimaryHLS) std::memcpy(told_, floats, sizeof(told_));
        return kResultSuccess;
      }
      if (message == kPrimaryHLS) std::memcpy(floats, colour_, sizeof(colour_));
      if (message == kSecondaryHLS) std::memcpy(floats, secondary_, sizeof(secondary_));
      if (message == kMetallic) *floats = 0.25f;
      // Reads through current_, so this answer must not be in place when current_ is null and the
      // tool id is asked for.
      if (message == kCurrentToolId) *reinterpret_cast<int32_t*>(param) = current_->GetToolId();
      if (message == kCurrentToolObject) *reinterpret_cast<CToolBase**>(param) = current_;
      if (message == backbone_msg::kFindTool) {
        // The request carries the question and the reply: id comes in, tool goes out, null for an
        // id that is neither of the two tools.
        auto* request = reinterpret_cast<FindToolRequest*>(param);
        request->tool = request->id == oil_.GetToolId() ? static_cast<CToolBase*>(&oil_)
                        : request->id == pencil_.GetToolId() ? static_cast<CToolBase*>(&pencil_)
                                                              : nullptr;
      }
      return kResultSuccess;
    };
  }
  // Writes the file below the test's folder and reads it into a new preset.
  ResultCode ReadBytes(const std::string& bytes, CTN3ToolPreset* preset, int32_t header_only = 0) {
    folder_.Make("preset.prs", bytes);
    // A local reference is enough, as the preset keeps its own copy and can be used after this
    // function returns.
    const vCFRef file(vCString(folder_.Path("preset.prs").c_str()));
    return ReadToolPreset(preset, &file, header_only);
  }
  std::string SettingsOf(CToolBase& tool) {
    vCMemFile record;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function returning a string.
    EXPECT_EQ(tool.WriteSettings(&record), kResultSuccess);
    // The length is passed along because a binary record may hold zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(record.OwnedBlockData()), static_cast<size_t>(record.GetLength()));
  }

  tintora_test::TempFolder folder_{"tool-preset"};
  COilPaintNew oil_;
  CPencilNew pencil_;
  CToolBase* current_ = &oil_;
  float colour_[3] = {0.1f, 0.2f, 0.3f};
  float secondary_[3] = {0.4f, 0.5f, 0.6f};
  // Starts outside the 0..1 range of a colour part, so a colour that was never told cannot pass
  // for one that was.
  float told_[3] = {-1.0f, -1.0f, -1.0f};
};

TEST_F(ToolPresetTest, TheFileIsWrittenChunkByChunkAndReadBackWhole) {
  oil_.loading = 0.75f;
  oil_.thinners = 0.125f;
  ASSERT_EQ(oil_.SetSize(0.5f), kResultSuccess);
  const std::string settings = SettingsOf(oil_);
  CTN3ToolPreset written;
  // Both flags are the opposite of what a file lacking their chunks gives (size 1, colour 0), so
  // reading them back proves that chunks 6 and 7 were used.
  written.SetIncludeSize(0);
  written.SetIncludeColour(1);
  {
    // The inner scope destroys the stream before the file's content is compared and read again.
    vCFile file;
    const vCFRef path(vCString(folder_.Path("Thick.prs").c_str()));
    ASSERT_EQ(file.Open(&path, kFileAccessWrite), kResultSuccess);
    // The null tool makes the writer ask the backbone, whose answer is oil_.
    ASSERT_EQ(WriteToolPreset(&written, &file, nullptr), kResultSuccess);
  }
  // No chunk 3, as the preset has no icon. The colours are the fixture's answers, not the -1
  // values the preset itself still holds.
  const std::string expected = Header() + Chunk(4, Text(u"Oil Brush")) + Chunk(5, settings) + Chunk(6, Le(0, 4)) +
                               Chunk(7, Le(1, 4)) + Chunk(8, F32(0.1f) + F32(0.2f) + F32(0.3f)) +
                               Chunk(9, F32(0.4f) + F32(0.5f) + F32(0.6f)) + Chunk(10, F32(0.25f));
  EXPECT_EQ(folder_.Content("Thick.prs"), expected);

  CTN3ToolPreset read;
  const vCFRef path(vCString(folder_.Path("Thick.prs").c_str()));
  ASSERT_EQ(ReadToolPreset(&read, &path, 0), kResultSuccess);
  EXPECT_EQ(read.IsLoaded(), 1);
  EXPECT_EQ(read.GetTool(), static_cast<int32_t>(FindCommandIdByName(vCString(u"Oil Brush"))));
  EXPECT_EQ(read.GetIncludeSize(), 0);
  EXPECT_EQ(read.GetIncludeColour(), 1);
  EXPECT_FLOAT_EQ(read.GetColour()[2], 0.3f);
  EXPECT_FLOAT_EQ(read.GetSecondaryColour()[0], 0.4f);
  EXPECT_FLOAT_EQ(read.GetMetallic(), 0.25f);
  ASSERT_NE(read.GetSettings(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetSettings()->OwnedBlockData()),
                        static_cast<size_t>(read.GetSettings()->GetLength())),
            settings);
  vCString name;
  read.GetName(name);
  EXPECT_EQ(name, vCString(u"Thick"));

  // The header alone names the tool and leaves the settings for later.
  CTN3ToolPreset header;
  ASSERT_EQ(ReadToolPreset(&header, &path, 1), kResultSuccess);
  EXPECT_EQ(header.IsLoaded(), 0);
  EXPECT_EQ(header.GetSettings(), nullptr);
  EXPECT_EQ(header.GetTool(), read.GetTool());

  // Without a tool to write there is no file to write.
  current_ = nullptr;
  // Goes together with current_, since the answer would read through the null pointer.
  backbone_.answer = nullptr;
  vCMemFile none;
  EXPECT_EQ(WriteToolPreset(&written, &none, nullptr), kResultCreateFailed);
  // The tool is given here, so the missing stream is the only cause left for the refusal.
  EXPECT_EQ(WriteToolPreset(&written, nullptr, &oil_), kResultBadParameter);
}

TEST_F(ToolPresetTest, OnlyAWholePresetOfVersionTwoIsRead) {
  const std::string settings = SettingsOf(oil_);
  const std::string body = Chunk(4, Text(u"Oil Brush")) + Chunk(5, settings);
  struct Case {
    const char* what;
    std::string bytes;
    ResultCode code;
  };
  // Two kinds of failure: a whole file that is no version 2 preset gives kResultBadParameter, a
  // broken one kResultFileReadWriteError. The short header keeps 8 of its 40 text bytes; the cut
  // settings keep 18, so the record has to be longer than that. The size near 2^64 is 2^64 - 12,
  // which wraps to 0 once the 12 bytes before the payload are added, so a plain sum would miss it.
  // The two-byte flag is followed by more chunks, whose bytes must not complete it.
  const Case cases[] = {
      {"version 1", Chunk(1, Text(u"Tintora3ToolPreset")) + Chunk(2, Le(1, 4)) + body, kResultBadParameter},
      {"version 3", Chunk(1, Text(u"Tintora3ToolPreset")) + Chunk(2, Le(3, 4)) + body, kResultBadParameter},
      {"the header in other letters", Chunk(1, Text(u"tintora3toolpreset")) + Chunk(2, Le(2, 4)) + body,
       kResultBadParameter},
      {"no header first", Chunk(2, Le(2, 4)) + Chunk(1, Text(u"Tintora3ToolPreset")) + body, kResultBadParameter},
      {"an empty file", "", kResultFileReadWriteError},
      {"the header cut short", Chunk(1, Text(u"Tintora3ToolPreset")).substr(0, 20), kResultFileReadWriteError},
      {"settings past the end", Header() + (Chunk(5, settings)).substr(0, 30), kResultFileReadWriteError},
      {"a size near 2^64", Header() + Le(5, 4) + Le(~uint64_t{0} - 11, 8) + "xx", kResultFileReadWriteError},
      {"a flag without its bytes", Header() + Chunk(6, Le(0, 2)) + body, kResultFileReadWriteError},
      {"the header and its blanks", Chunk(1, Text(u" \tTintora3ToolPreset\r\n")) + Chunk(2, Le(2, 4)) + body,
       kResultSuccess},
  };
  for (const Case& c : cases) {
    CTN3ToolPreset preset;
    EXPECT_EQ(ReadBytes(c.bytes, &preset), c.code) << c.what;
  }

  // A file without chunk 6 applies the stored size; unknown chunks pass.
  CTN3ToolPreset preset;
  ASSERT_EQ(ReadBytes(Header() + Chunk(77, "whatever") + body, &preset), kResultSuccess);
  EXPECT_EQ(preset.GetIncludeSize(), 1);
  EXPECT_EQ(preset.GetIncludeColour(), 0);
  // A damaged file keeps what was read before the damage.
  CTN3ToolPreset damaged;
  // Chunk 4 is whole; chunk 7 then offers 2 bytes where an int32 needs 4. The read fails, yet the
  // tool name has already been taken.
  EXPECT_EQ(ReadBytes(Header() + Chunk(4, Text(u"Pencil")) + Chunk(7, Le(1, 2)), &damaged), kResultFileReadWriteError);
  EXPECT_EQ(damaged.GetTool(), static_cast<int32_t>(FindCommandIdByName(vCString(u"Pencil"))));
}

TEST_F(ToolPresetTest, FormerToolNamesAreReadAsTheCommandsOfNow) {
  struct Case {
    const char16_t* written;
    const char16_t* command;
  };
  const Case cases[] = {{u"crayon", u"Pastel"},       {u"CRAYON", u"Pastel"},          {u"Watercolour", u"Watercolor"},
                        {u"fill tool", u"Fill"},      {u"Sticker Gun", u"Sticker Spray"}, {u"bitmap brush", u"Custom Brush"},
                        {u"oil brush", u"Oil Brush"}, {u"Pastel", u"Pastel"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ToolCommandFromPresetName(vCString(c.written)), static_cast<int32_t>(FindCommandIdByName(vCString(c.command))))
        << std::u16string(c.written).size();
  }
  EXPECT_EQ(ToolCommandFromPresetName(vCString(u"Finger Paint")), -1);
  CTN3ToolPreset preset;
  // Former names are resolved in a header-only read too, so a list shows the right tool before the
  // settings are read.
  ASSERT_EQ(ReadBytes(Header() + Chunk(4, Text(u"Crayon")), &preset, 1), kResultSuccess);
  EXPECT_EQ(preset.GetTool(), static_cast<int32_t>(FindCommandIdByName(vCString(u"Pastel"))));
}

TEST_F(ToolPresetTest, TellingAPresetFileLeavesTheStreamAtItsStart) {
  for (const bool preset : {true, false}) {
    vCMemFile stream;
    // The false case is one letter longer than the header, so comparing only the beginning would
    // wrongly accept it.
    const std::string bytes = preset ? Header() : Chunk(1, Text(u"Tintora3ToolPresets")) + Le(0, 8);
    ASSERT_EQ(stream.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())), kResultSuccess);
    // Starting away from 0 shows that the function goes to the start itself, both to find the
    // header and when it is done.
    ASSERT_EQ(stream.Seek(7), kResultSuccess);
    EXPECT_EQ(IsToolPresetFile(&stream), preset);
    EXPECT_EQ(stream.GetPosition(), 0);
  }
  vCMemFile empty;
  EXPECT_FALSE(IsToolPresetFile(&empty));
  EXPECT_FALSE(IsToolPresetFile(nullptr));
}

TEST_F(ToolPresetTest, ApplyingSetsTheToolAndTellsOfItOnlyForTheCurrentTool) {
  oil_.loading = 0.9f;
  ASSERT_EQ(oil_.SetSize(2.0f), kResultSuccess);
  const std::string settings = SettingsOf(oil_);
  // The third part of the primary colour, 2.0, is out of range on purpose: it must reach the
  // backbone as 1.0.
  const std::string tail = Chunk(8, F32(0.7f) + F32(0.5f) + F32(2.0f)) + Chunk(9, F32(0.0f) + F32(0.5f) + F32(0.5f)) +
                           Chunk(10, F32(0.5f));
  const std::string keeps_size = Header() + Chunk(4, Text(u"Oil Brush")) + Chunk(5, settings) + Chunk(6, Le(0, 4)) +
                                 Chunk(7, Le(1, 4)) + tail;
  folder_.Make("Keep.prs", keeps_size);
  folder_.Make("Sized.prs", Header() + Chunk(4, Text(u"Oil Brush")) + Chunk(5, settings));

  // The oil brush as it was made; the preset keeps its size.
  oil_.ResetDefaults();
  // Differs from the 2.0 in the record, so the size afterwards tells whether the stored one was
  // applied.
  ASSERT_EQ(oil_.SetSize(0.3f), kResultSuccess);
  const vCFRef keep(vCString(folder_.Path("Keep.prs").c_str()));
  // Opening only binds the file; ApplyToTool does the reading. The caller owns the preset, hence
  // the unique_ptr.
  std::unique_ptr<CTN3ToolPreset> preset(OpenToolPresetFile(&keep));
  ASSERT_NE(preset, nullptr);
  // Drops what the setup sent, so the counts below belong to ApplyToTool alone.
  backbone_.sent.clear();
  ASSERT_EQ(preset->ApplyToTool(), kResultSuccess);
  EXPECT_FLOAT_EQ(oil_.loading, 0.9f);
  EXPECT_FLOAT_EQ(oil_.GetSize(), 0.3f);
  // The colours go to the backbone, each part within 0..1.
  ASSERT_EQ(backbone_.Notified(kPrimaryHLS).size(), 1u);
  EXPECT_FLOAT_EQ(told_[0], 0.7f);
  EXPECT_FLOAT_EQ(told_[2], 1.0f);
  EXPECT_EQ(backbone_.Notified(kMetallic).size(), 1u);
  EXPECT_EQ(backbone_.Notified(0xFF00110Du).size(), 1u);
  ASSERT_EQ(delegate_.Of(0xFF001120u).size(), 1u);
  EXPECT_EQ(delegate_.Of(0xFF001120u)[0].sender, preset.get());
  // The cast to the base comes first because the parameter holds a CToolBase pointer, whose
  // address may differ from that of the derived object.
  EXPECT_EQ(delegate_.Of(0xFF001120u)[0].param, ParamFromPointer(static_cast<CToolBase*>(&oil_)));
  ASSERT_EQ(script_.events.size(), 1u);
  EXPECT_EQ(script_.events[0], "ToolPreset|4900|Oil Brush|" + std::to_string(settings.size()));

  // Another tool current: the oil brush changes without a word; the size
  // comes with a file that has no chunk 6.
  current_ = &pencil_;
  oil_.ResetDefaults();
  backbone_.sent.clear();
  delegate_.got.clear();
  const vCFRef sized(vCString(folder_.Path("Sized.prs").c_str()));
  std::unique_ptr<CTN3ToolPreset> second(OpenToolPresetFile(&sized));
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->ApplyToTool(), kResultSuccess);
  EXPECT_FLOAT_EQ(oil_.GetSize(), 2.0f);
  EXPECT_TRUE(backbone_.Notified(0xFF00110Du).empty());
  EXPECT_TRUE(backbone_.Notified(kPrimaryHLS).empty()) << "no colour without include colour";
  EXPECT_TRUE(delegate_.Of(0xFF001120u).empty());

  // A preset of nothing applies nothing.
  EXPECT_EQ(OpenToolPresetFile(nullptr), nullptr);
  const vCFRef gone(vCString(folder_.Path("gone.prs").c_str()));
  EXPECT_EQ(OpenToolPresetFile(&gone), nullptr);
  CTN3ToolPreset empty;
  EXPECT_EQ(empty.ApplyToTool(), kResultBadParameter);
  // Names the pencil but carries the oil brush's record. The file itself is well formed, so the
  // error comes from applying the record and not from a damaged chunk.
  folder_.Make("Pencil.prs", Header() + Chunk(4, Text(u"Pencil")) + Chunk(5, settings));
  const vCFRef mismatched(vCString(folder_.Path("Pencil.prs").c_str()));
  std::unique_ptr<CTN3ToolPreset> other(OpenToolPresetFile(&mismatched));
  EXPECT_EQ(other->ApplyToTool(), kResultFileReadWriteError) << "the oil brush's record is not the pencil's";
}

}  // namespace
}  // namespace tool_preset_test
