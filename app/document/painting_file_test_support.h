#pragma once
// For the painting-file tests: a fixture with a painting in front of a
// document list, served by the stand-in backbone and host of
// painting_host_test_support.h, streams and file steps that fail on cue, and
// readers and writers of the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/document_test_support.h"
#include "app/document/painting_file.h"
#include "app/document/painting_host_test_support.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "platform/dialogs.h"

namespace painting_test {

class PaintingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
    SetProgramRenderer(&renderer);
    backbone.documents = &documents;
    backbone.colours = &host.colours;
    host.documents = &documents;
    SetPaintingFileHost(&host);
    ASSERT_EQ(kResultSuccess, documents.Reset());
    NewPainting(160, 120);
  }
  void TearDown() override {
    plat::HeadlessDialogs::Reset();
    SetPaintingFileHost(nullptr);
    SetProgramRenderer(nullptr);
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
    host.tools.Free();
    ClearCodecTypeLists();
  }

  CDocument* Front() { return documents.GetFrontDocument(); }
  CCanvas* Canvas() { return Front()->canvas; }
  CProjectInfo& Description() { return Front()->projectInfo; }
  CLayerManager& Layers() { return Canvas()->layerManager; }
  CLayer* Paint(int32_t index) { return AsPaintLayer(Layers().GetLayer(index)); }

  void NewPainting(int32_t w, int32_t h) {
    Description().width = w;
    Description().height = h;
    Description().name = u"Study";
    ASSERT_EQ(kResultSuccess, Canvas()->SetUp(Description()));
  }
  // Paint of one colour over a rectangle of a layer, with a height and gloss.
  void PaintRect(int32_t index, const Rect& rect, uint32_t colour) {
    CPaintCellNav nav(Paint(index)->GetCells(), &rect);
    ASSERT_NE(nav.IsValid(), 0);
    CPaintCell cell{colour, 1234, 0x42, 7};
    nav.FillCells(&cell);
  }
  CPaintCell CellAt(int32_t index, int32_t x, int32_t y) {
    CPaintCellNav nav(Paint(index)->GetCells());
    nav.BeginRow(y, x);
    const CPaintCell* cell = nav.Next();
    return cell != nullptr ? *cell : CPaintCell{0, 0, 0, 0};
  }

  // The painting written with the flags.
  std::vector<uint8_t> Written(uint32_t flags) {
    vCMemFile file;
    EXPECT_EQ(kResultSuccess, WritePainting(Canvas(), &Description(), &file, flags));
    const CMemBlock* block = file.GetBlock();
    return std::vector<uint8_t>(block->data, block->data + file.GetLength());
  }

  CTN3Renderer renderer;
  document_test::Receiver ui;
  StandInBackbone backbone;
  TestHost host;
  CDocumentManager documents;
};

inline uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
inline int64_t Size64(const std::vector<uint8_t>& bytes, size_t at) {
  int64_t v = 0;
  std::memcpy(&v, bytes.data() + at, 8);
  return v;
}

// The length of the head (two lines and the version) of a painting stream:
// in a memory stream every 8-bit line carries a NUL after its CR LF.
inline size_t HeadLength(bool memory) { return 29 + 2 + 9 + 2 + (memory ? 2 : 0) + 4; }

// The top-level chunks from an offset: (tag, payload size, payload offset).
struct Chunk {
  uint32_t tag;
  int64_t size;
  size_t at;
};
inline std::vector<Chunk> Chunks(const std::vector<uint8_t>& bytes, size_t from) {
  std::vector<Chunk> out;
  size_t at = from;
  while (at + 12 <= bytes.size()) {
    const uint32_t tag = Word(bytes, at);
    const int64_t size = Size64(bytes, at + 4);
    if (size < 0 || at + 12 + static_cast<size_t>(size) > bytes.size()) break;
    out.push_back({tag, size, at + 12});
    at += 12 + static_cast<size_t>(size);
  }
  return out;
}
inline std::vector<uint32_t> Tags(const std::vector<Chunk>& chunks) {
  std::vector<uint32_t> out;
  for (const Chunk& c : chunks) out.push_back(c.tag);
  return out;
}

// A stream over another that fails its n-th write (1 the first; 0 none) and
// every write after it, as a full disk would. Counts the writes it saw.
class FailingStream : public vCStream {
 public:
  FailingStream(vCStream* inner, int32_t failAt) : vCStream(kStreamDiskFile), inner_(inner), failAt_(failAt) {}
  int32_t writes = 0;

  ResultCode ReadLine8(vCString& out) override { return inner_->ReadLine8(out); }
  ResultCode ReadString(vCString& out) override { return inner_->ReadString(out); }
  ResultCode ReadLine(vCString& out) override { return inner_->ReadLine(out); }
  ResultCode ReadRaw(void* buffer, int32_t count) override { return inner_->ReadRaw(buffer, count); }
  ResultCode WriteLine8(const vCString& text, int32_t end) override {
    return Fails() ? kResultFileReadWriteError : inner_->WriteLine8(text, end);
  }
  ResultCode WriteTextLine(const vCString& text, int32_t end) override {
    return Fails() ? kResultFileReadWriteError : inner_->WriteTextLine(text, end);
  }
  ResultCode WriteRaw(const void* data, int32_t count) override {
    if (!Fails()) return inner_->WriteRaw(data, count);
    // Part of the bytes reach the file, as when a disk fills up mid-write.
    if (count > 1) (void)inner_->WriteRaw(data, count / 2);
    return kResultFileReadWriteError;
  }
  ResultCode CopyFrom(vCStream& source, int64_t start, int64_t count) override {
    return Fails() ? kResultFileReadWriteError : inner_->CopyFrom(source, start, count);
  }
  ResultCode Rewind() override { return inner_->Rewind(); }
  ResultCode SeekToEnd() override { return inner_->SeekToEnd(); }
  int64_t GetPosition() override { return inner_->GetPosition(); }
  ResultCode GetPosition64(int64_t& out) override { return inner_->GetPosition64(out); }
  ResultCode GetPosition32(uint32_t& out) override { return inner_->GetPosition32(out); }
  ResultCode Seek(int64_t position) override { return inner_->Seek(position); }
  ResultCode SetLength(int64_t length) override { return inner_->SetLength(length); }
  int32_t IsAtEnd() override { return inner_->IsAtEnd(); }
  int64_t GetLength() override { return inner_->GetLength(); }
  ResultCode RemoveRange(int64_t position, int64_t count) override { return inner_->RemoveRange(position, count); }
  ResultCode InsertAt(int64_t position, const void* data, int64_t count) override {
    return Fails() ? kResultFileReadWriteError : inner_->InsertAt(position, data, count);
  }
  ResultCode ReplaceRange(int64_t position, int64_t old_count, const void* data, int64_t new_count) override {
    return Fails() ? kResultFileReadWriteError : inner_->ReplaceRange(position, old_count, data, new_count);
  }

 private:
  bool Fails() {
    ++writes;
    return failAt_ > 0 && writes >= failAt_;
  }
  vCStream* inner_;
  int32_t failAt_;
};

// The save's file steps with the n-th write or the n-th file operation
// failing; without second names (hard links) the old file is renamed aside.
class FailingOps : public CPaintingFileOps {
 public:
  vCStream* Output(vCStream* file) override {
    stream = std::make_unique<FailingStream>(file, writeFailAt);
    return stream.get();
  }
  ResultCode Link(const vCString& existing, const vCString& newName) override {
    if (Fails("link")) return kResultFileReadWriteError;
    if (noLinks) return kResultFileReadWriteError;
    return CPaintingFileOps::Link(existing, newName);
  }
  ResultCode Replace(const vCString& source, const vCString& target) override {
    return Fails("replace") ? kResultFileReadWriteError : CPaintingFileOps::Replace(source, target);
  }
  ResultCode Move(const vCString& source, const vCString& target) override {
    return Fails("move") ? kResultFileReadWriteError : CPaintingFileOps::Move(source, target);
  }
  ResultCode Delete(const vCString& path) override {
    return Fails("delete") ? kResultFileReadWriteError : CPaintingFileOps::Delete(path);
  }
  int32_t Writes() const { return stream != nullptr ? stream->writes : 0; }

  int32_t writeFailAt = 0;
  int32_t opFailAt = 0;
  bool noLinks = false;
  std::vector<std::string> ops;
  std::unique_ptr<FailingStream> stream;

 private:
  bool Fails(const char* op) {
    ops.emplace_back(op);
    return opFailAt > 0 && static_cast<int32_t>(ops.size()) == opFailAt;
  }
};

// Little-endian pieces of hand-built files.
inline void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void PutFloat(std::string& out, float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, 4);
  Put32(out, v);
}
inline void PutChunk(std::string& out, uint32_t tag, const std::string& payload) {
  Put32(out, tag);
  const uint64_t size = payload.size();
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
  out += payload;
}
// The description chunk's payload: the name in UTF-16 with its NUL, then the size.
inline std::string DescriptionPayload(const std::u16string& name, int32_t w, int32_t h) {
  std::string out;
  for (char16_t c : name) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  out += std::string(2, '\0');
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h));
  return out;
}
// The head of a file of the generator, with the version.
inline std::string FileHead(const std::string& generator, uint32_t version) {
  std::string out = std::string(kPaintingBanner) + "\r\n" + generator + "\r\n";
  Put32(out, version);
  return out;
}

}  // namespace painting_test
