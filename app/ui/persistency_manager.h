#pragma once
// CTN3PersistencyManager: the store of the settings file. It knows where the
// file is (the per-user folder, "Tintora" + part 0 of string 100 + ".prs"),
// makes it on first use from "Resources:default.prs", hands any part of the
// program one record by its tag, and can switch the store off for the rest
// of the run and delete the file. The UI manager writes and reads the whole
// file (settings_file.cpp).
//
// The file is a plain run of tagged chunks (32-bit tag, 64-bit payload size,
// payload; little-endian) without header or end mark. It is read from disk
// once, at the first record asked for, and kept in memory until the UI
// manager writes the file again or it is deleted.
//
// Each tag a record may be read by has its form (a 32-bit value, a 64-bit
// value, a pair, a float, a text, or a nested record handed over whole); a
// record asked for in another form, or a tag without a form, is not read.
// Main thread only.
#include <cstdint>

#include "app/ui/ui_base_object.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

// The settings file: for reading it must exist (with copy_default it is first
// made from "Resources:default.prs" when that exists); for writing the
// reference is given whether the file exists or not. 0 with the reference
// set; 0 with the reference left as it was when there is no per-user folder;
// 2 when there is no file to read; 6 without a reference.
ResultCode GetSettingsFileRef(vCFRef* out, int32_t for_writing, int32_t copy_default);

class CTN3PersistencyManager : public CTN3UIBaseObject {
 public:
  // How a tag's record is read.
  enum class RecordForm { kNone, kInt32, kUInt32, kInt64, kText, kUInt32Pair, kFloat, kNested };
  static RecordForm FormOfTag(uint32_t tag);

  CTN3PersistencyManager() = default;
  ~CTN3PersistencyManager() override;
  CTN3PersistencyManager(const CTN3PersistencyManager&) = delete;
  CTN3PersistencyManager& operator=(const CTN3PersistencyManager&) = delete;

  // Finds the settings file, made from the default one when it is missing:
  // 0 (also when there is none to find: no record is then read), 24 when the
  // reference cannot be kept, or the failure of the look-up.
  ResultCode Initialise();

  // The first record of the tag, copied into destination (size bytes, the
  // size of the tag's form): 0. 2 when the store is off, has no file, the
  // record is absent or the tag has no such form; 6 for no destination or a
  // payload past the end of the file; 16 for a payload shorter than its form.
  // The destination is unchanged unless 0.
  ResultCode ReadRecord(uint32_t record_id, void* destination, int32_t size) const;
  // A text record, trimmed of tabs, blanks and line ends; as ReadRecord.
  ResultCode ReadTextRecord(uint32_t record_id, vCString& out) const;
  // A nested record's payload written into the memory stream, which is put
  // back at its start (an empty payload leaves it empty): 0; as ReadRecord,
  // and 5 without memory. The stream is untouched unless 0.
  virtual ResultCode ReadRecord(uint32_t record_id, vCMemFile* payload) const;

  // Switches the store off for the rest of the run and deletes the file. 0.
  ResultCode DeleteSettingsFile();
  // The file has been written again: the next record is read from it.
  void ForgetLoadedFile() const;

  int32_t IsEnabled() const { return enabled_; }
  int32_t HasSettingsFile() const { return file_ != nullptr ? 1 : 0; }
  const vCFRef* GetSettingsFile() const { return file_; }

 private:
  // The payload of the tag's first record: 0 with its place in the loaded
  // bytes, 2 when there is none, 6 when it reaches past the end.
  ResultCode FindPayload(uint32_t tag, int64_t* start, int64_t* size) const;
  // Reads the file into memory once: false when there is nothing to read.
  bool Load() const;

  vCFRef* file_ = nullptr;  // owned
  int32_t enabled_ = 1;
  mutable vCMemFile contents_;
  mutable int32_t loaded_ = 0;
};
