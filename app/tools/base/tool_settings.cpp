// The tool settings record: the tool id, the base block, the tool's own block
// and, when the rows hold entries, the modulation chunk. Presets, painting
// files, the settings file, the per-stylus tool states, scripts and the
// symmetry copies all carry it, so it is read as it was written by any older
// or newer writer: a shorter base block leaves the later fields as they are, a
// longer one is skipped, and a chunk that is not the modulation chunk belongs
// to whatever follows the record.
//
//   0  tool id          uint32
//   4  B                uint32, bytes of the base block (24)
//   8  stroke count     uint32
//  12  size             float
//  16  bristle order    int32
//  20  noise phase      uint32
//  24  second parameter float
//  28  enabled          int32
//  32  T                uint32, bytes of the tool's own block
//  36  the tool's block
//      chunk 0xFF004500 (int64 size 12 n + 4): n, then n x {row, property id, amount}
#include "app/layers/layer_services.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"

namespace {

// Writes the length of what follows the 32-bit placeholder at `at` up to the
// stream's position, and comes back there.
ResultCode PatchLength(vCStream* stream, int64_t at) {
  const int64_t end = stream->GetPosition();
  ResultCode code = stream->Seek(at);
  if (code == kResultSuccess) code = stream->WriteUInt32(static_cast<uint32_t>(end - at - 4));
  if (code == kResultSuccess) code = stream->Seek(end);
  return code;
}

// Lower bounds first, so that a stored NaN takes the lower bound.
float ClampRead(float value, float minimum, float maximum) {
  if (!(value >= minimum)) return minimum;
  return value > maximum ? maximum : value;
}

}  // namespace

ResultCode CToolBase::WriteSettings(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  ResultCode code = stream->WriteUInt32(static_cast<uint32_t>(toolId));
  const int64_t base = stream->GetPosition();
  if (code == kResultSuccess) code = stream->WriteUInt32(0);
  if (code == kResultSuccess) code = stream->WriteUInt32(static_cast<uint32_t>(strokeCount));
  if (code == kResultSuccess) code = stream->WriteFloat(size);
  if (code == kResultSuccess) code = stream->WriteInt32(bristleOrder);
  if (code == kResultSuccess) code = stream->WriteUInt32(noisePhase);
  if (code == kResultSuccess) code = stream->WriteFloat(secondParameter);
  if (code == kResultSuccess) code = stream->WriteInt32(enabled);
  if (code == kResultSuccess) code = PatchLength(stream, base);
  if (code != kResultSuccess) return code;

  const int64_t own = stream->GetPosition();
  code = stream->WriteUInt32(0);
  if (code == kResultSuccess) code = WriteToolSettings(stream);
  if (code == kResultSuccess) code = PatchLength(stream, own);
  if (code != kResultSuccess) return code;

  int32_t entries = 0;
  for (const ModulationRow& row : modulationRows) entries += row.count;
  if (entries == 0) return kResultSuccess;
  int64_t chunk = 0;
  code = BeginChunk(stream, kModulationChunkTag, &chunk);
  if (code == kResultSuccess) code = stream->WriteInt32(entries);
  for (int32_t r = 0; r < kModulationRowCount && code == kResultSuccess; ++r) {
    const ModulationRow& row = modulationRows[r];
    for (int32_t i = 0; i < row.count && code == kResultSuccess; ++i) {
      code = stream->WriteInt32(r);
      if (code == kResultSuccess) code = stream->WriteUInt32(row.data[i].propertyId);
      if (code == kResultSuccess) code = stream->WriteFloat(row.data[i].amount);
    }
  }
  if (code == kResultSuccess) code = EndChunk(stream, chunk);
  return code;
}

ResultCode CToolBase::ReadSettings(vCStream* stream, int32_t applySize) {
  if (stream == nullptr) return kResultBadParameter;
  uint32_t id = 0;
  ResultCode code = stream->ReadUInt32(id);
  if (code != kResultSuccess) return code;
  if (id != static_cast<uint32_t>(toolId)) return kResultFileReadWriteError;

  uint32_t baseLength = 0;
  code = stream->ReadUInt32(baseLength);
  if (code != kResultSuccess) return code;
  const int64_t base = stream->GetPosition();
  // A block that claims more than the stream holds is damaged; seeking to its
  // end would only grow a memory stream.
  if (base + baseLength > stream->GetLength()) return kResultFileReadWriteError;
  const auto inBase = [&] { return stream->GetPosition() - base < static_cast<int64_t>(baseLength); };

  uint32_t count = 0;
  code = stream->ReadUInt32(count);
  if (code != kResultSuccess) return code;
  strokeCount = static_cast<int32_t>(count);

  float storedSize = 0.5f;
  if (inBase()) code = stream->ReadFloat(storedSize);
  if (code != kResultSuccess) return code;
  if (applySize != 0) {
    // The stored size is a length in pixels' terms, scaled with a painting
    // read at a scale; it then keeps to SetSize's range, since the dabs and
    // the tools' curves are only sound there.
    size = ClampRead(ClampRead(storedSize, 0.0f, 50.0f) * GetPaintingLoadScale(), 0.01f, 10.0f);
  }
  if (inBase()) code = stream->ReadInt32(bristleOrder);
  if (code == kResultSuccess && inBase()) code = stream->ReadUInt32(noisePhase);
  if (code == kResultSuccess && inBase()) code = stream->ReadFloat(secondParameter);
  if (code != kResultSuccess) return code;
  secondParameter = ClampRead(secondParameter, 0.0f, 1.0f);
  if (inBase()) code = stream->ReadInt32(enabled);
  if (code != kResultSuccess) return code;
  enabled = enabled != 0 ? 1 : 0;
  code = stream->Seek(base + baseLength);
  if (code != kResultSuccess) return code;

  uint32_t ownLength = 0;
  code = stream->ReadUInt32(ownLength);
  if (code != kResultSuccess) return code;
  const int64_t own = stream->GetPosition();
  if (own + ownLength > stream->GetLength()) return kResultFileReadWriteError;
  if (ownLength != 0) code = ReadToolSettings(stream, ownLength);
  if (code == kResultSuccess) code = stream->Seek(own + ownLength);
  if (code != kResultSuccess) return code;

  InitModulationRows();
  if (stream->IsAtEnd() != 0) return kResultSuccess;
  uint32_t tag = 0;
  code = stream->ReadUInt32(tag);
  if (code != kResultSuccess) return code;
  if (tag != kModulationChunkTag) return stream->Seek(stream->GetPosition() - 4);

  int64_t chunkSize = 0;
  code = stream->ReadInt64(chunkSize);
  if (code != kResultSuccess) return code;
  const int64_t payload = stream->GetPosition();
  // A size below the entry count's own 4 bytes would send the stream back
  // into the record.
  if (chunkSize < 4 || chunkSize > stream->GetLength() - payload) return kResultFileReadWriteError;
  int32_t entries = 0;
  code = stream->ReadInt32(entries);
  if (code != kResultSuccess) return code;
  if (entries < 0 || chunkSize != 12 * static_cast<int64_t>(entries) + 4) return kResultFileReadWriteError;
  for (int32_t i = 0; i < entries; ++i) {
    int32_t row = 0;
    uint32_t propertyId = 0;
    float amount = 0.0f;
    code = stream->ReadInt32(row);
    if (code == kResultSuccess) code = stream->ReadUInt32(propertyId);
    if (code == kResultSuccess) code = stream->ReadFloat(amount);
    if (code != kResultSuccess) return code;
    if (static_cast<uint32_t>(row) >= kModulationRowCount || !(amount >= -1.0f && amount <= 1.0f))
      return kResultFileReadWriteError;
    ModulationRow& target = modulationRows[row];
    for (int32_t k = 0; k < target.count; ++k) {
      if (target.data[k].propertyId == propertyId) {
        target.data[k].amount = amount;
        break;
      }
    }
  }
  return stream->Seek(payload + chunkSize);
}

ResultCode CToolBase::ReadUnitFloat(vCStream* stream, float* into) {
  float value = 0.0f;
  const ResultCode code = stream->ReadFloat(value);
  if (code == kResultSuccess) *into = ClampRead(value, 0.0f, 1.0f);
  return code;
}

ResultCode CToolBase::ReadSwitchWord(vCStream* stream, int32_t* into) {
  int32_t value = 0;
  const ResultCode code = stream->ReadInt32(value);
  if (code == kResultSuccess) *into = value != 0 ? 1 : 0;
  return code;
}
