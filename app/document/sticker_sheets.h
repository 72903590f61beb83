#pragma once
// The sticker sheets a painting uses and the backbone's sticker manager. These
// are their least forms: a sheet is known by its 16-byte identifier and loads
// nothing; the manager answers no message and, when it goes, deletes the
// sheets every open document lists. The sheets' stickers, the sticker layers
// and the sticker panes come with the sticker subsystem.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CDocumentManager;
class vCFRef;

class CStickerSheet : public vCBaseObject {
 public:
  CStickerSheet() = default;
  virtual ~CStickerSheet() = default;
  CStickerSheet(const CStickerSheet&) = delete;
  CStickerSheet& operator=(const CStickerSheet&) = delete;

  // The sheet's contents into memory.
  virtual ResultCode Load() {
    loaded = 1;
    return kResultSuccess;
  }
  bool SameIdentifier(const CStickerSheet& other) const {
    for (int32_t i = 0; i < 4; ++i)
      if (identifier[i] != other.identifier[i]) return false;
    return true;
  }

  // The later name when it is not empty, else the earlier one.
  const vCString& DisplayName() const { return second_name.IsEmpty() ? name : second_name; }

  uint32_t identifier[4] = {0, 0, 0, 0};  // the sheet's GUID, as four words
  int32_t loaded = 0;
  vCString name;
  vCString second_name;
};

class CStickerManager : public vCCmdTarget {
 public:
  explicit CStickerManager(CDocumentManager* documents) : documents_(documents) {}
  ~CStickerManager() override;
  CStickerManager(const CStickerManager&) = delete;
  CStickerManager& operator=(const CStickerManager&) = delete;

  // The sticker library's resource collection (a CTN3ResourceCollection of
  // the interface); none until the sticker library is kept.
  virtual vCCmdTarget* GetResourceCollection() const { return nullptr; }
  // The sheets the manager lists: none yet.
  virtual CStickerSheet* GetSheet(int32_t index) const {
    (void)index;
    return nullptr;
  }
  virtual CStickerSheet* FindSheetByFile(const vCFRef& file) const {
    (void)file;
    return nullptr;
  }
  // -1 for a sheet not listed.
  virtual int32_t IndexOfSheet(const CStickerSheet* sheet) const {
    (void)sheet;
    return -1;
  }

 private:
  CDocumentManager* documents_;
};
