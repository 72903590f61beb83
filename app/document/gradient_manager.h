#pragma once
// CGradientManager: the owner of the program's current gradient, the one the
// fill tool paints with and the gradient strip shows, held by the backbone
// for the whole run. It answers the backbone's gradient messages, tells the
// other command targets of each change, has a change recorded while the front
// document records a script, writes its chunks into the settings file and
// reads those of the settings and painting files. It also keeps two stored
// lists of gradients (the settings file's, and the last painting file's),
// the gradient collection (the folders of gradient files) and the import of
// Photoshop gradient files.
//
// Messages (the last parameter the set flag):
//   0xFF001193 set   the parameter points at a CTNGradient*: a copy of that
//                    gradient becomes current; then 0xFF001192 goes to the
//                    backbone with the current gradient, and the front
//                    document's script, when it records, gets the event
//   0xFF001193 query the parameter points at a CTNGradient*, which receives
//                    the current gradient's address (a zero parameter: 0)
//   0xFF001111       the settings stream: the stored list (chunk 0xFF004380,
//                    left out when empty), the current gradient (0xFF004383)
//                    and the collection's state
//
// Chunks:
//   0xFF004383  the current gradient's records
//   0xFF004380  uint32 count n, then n chunks 0xFF004382 of one gradient's
//               records each (1 to 10000 bytes)
//
// Main thread only.
#include <cstdint>

#include "app/tools/gradient/gradient.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CTN3ResourceCollection;
class vCFRef;
class vCStream;

namespace gradient_msg {
inline constexpr uint32_t kCurrentGradient = 0xFF001193u;
inline constexpr uint32_t kGradientChanged = 0xFF001192u;  // notice with the current gradient
inline constexpr uint32_t kWriteSettings = 0xFF001111u;
inline constexpr uint32_t kFrontDocument = 0xFF00120Bu;    // to the backbone: into a CDocument*
}  // namespace gradient_msg

enum : uint32_t {
  kTagGradientListChunk = 0xFF004380,
  kTagGradientListEntry = 0xFF004382,
  kTagCurrentGradientChunk = 0xFF004383,
};

// The limits of a gradient list chunk.
inline constexpr uint32_t kMostListedGradients = 100000;
inline constexpr int64_t kMostGradientListBytes = 1000000;
inline constexpr int64_t kMostGradientEntryBytes = 10000;
// The collection's state record and the file location of Photoshop gradients.
inline constexpr uint32_t kGradientCollectionStateId = 0xFF003708u;
inline constexpr uint32_t kPhotoshopGradientLocation = 0xFF00411Au;
// The folder names (built-in and user) and the import failure's detail line.
inline constexpr uint32_t kGradientFoldersText = 150156;
inline constexpr uint32_t kResourceFoldersText = 150175;
inline constexpr uint32_t kGradientImportFailedText = 0xB2D05EF1u;

// What the manager asks of the program above the documents: the folders of
// its collection (the program's and the per-user folder's, which the user
// interface's file locations know) and the file locations themselves. The
// program registers one while it runs; with none the manager works without a
// collection, and an import that names no file answers as cancelled.
class CGradientManagerServices {
 public:
  // A new gradient collection (the manager owns it), opened for the owner
  // over the built-in folder of the program's resources and the user's one
  // (both named by string 150156, the user's inside the folders of string
  // 150175 in the per-user folder, each made when missing), gradient files
  // its items, its state under 0xFF003708; null, with the failure in
  // *result, when it cannot be had (24 when it cannot be made or its
  // built-in folder cannot be created).
  virtual CTN3ResourceCollection* OpenGradientCollection(vCCmdTarget* owner, ResultCode* result) = 0;
  // The Photoshop gradient file of location 0xFF00411A, asking the user: 0
  // with the file, 2 when the user cancels, else a failure.
  virtual ResultCode ChoosePhotoshopGradientFile(vCFRef* out) = 0;

 protected:
  ~CGradientManagerServices() = default;
};

CGradientManagerServices* GetGradientManagerServices();
void SetGradientManagerServices(CGradientManagerServices* services);

class CGradientManager : public vCCmdTarget {
 public:
  CGradientManager();
  ~CGradientManager() override;
  CGradientManager(const CGradientManager&) = delete;
  CGradientManager& operator=(const CGradientManager&) = delete;

  // Makes and opens the gradient collection (the backbone's start): 0, or
  // the failure, after which the manager works without one.
  ResultCode OpenCollection();
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // Chunk 0xFF004380 of the stored list; nothing (0) while it is empty.
  ResultCode WriteGradientList(vCStream* stream);
  // Chunk 0xFF004383 of the current gradient.
  ResultCode WriteCurrentGradient(vCStream* stream);
  // A gradient list chunk, or its payload of size bytes, into the stored list
  // (selector non-zero: the settings file) or the painting list (0: a
  // painting file). 17 for a malformed list (a bad tag, a size of 0 or past
  // the data, more than 100000 gradients or 1000000 bytes, an entry outside 1
  // to 10000 bytes), or a gradient's failure; the list is replaced only when
  // the whole list was read.
  ResultCode ReadGradientList(vCStream* stream, int64_t size, int32_t selector);
  // The current gradient replaced by the records of a chunk's payload of
  // size bytes, then announced (0xFF001192); a failure leaves it as it was.
  ResultCode ReadCurrentGradient(vCStream* stream, int64_t size);
  // A Photoshop gradient file (asked of the user when null) into the list,
  // or, without one, into the stored list, whose first gradient then becomes
  // current. A cancelled choice answers 0; a failure is shown (string
  // 0xB2D05EF1) and returned; a file without gradients changes nothing.
  ResultCode ImportPhotoshopGradientFile(const vCFRef* file, vCArray<CTNGradient>* destination);

  CTNGradient& GetCurrentGradient() { return current_; }
  const vCArray<CTNGradient>& GetStoredList() const { return stored_; }
  const vCArray<CTNGradient>& GetPaintingList() const { return painting_; }
  // The gradient collection; null until it is open.
  CTN3ResourceCollection* GetCollection() const { return collection_; }

 private:
  // A copy of the gradient becomes current, as 0xFF001193 set does.
  ResultCode SetCurrent(const CTNGradient& gradient);
  void AnnounceCurrent();

  CTNGradient current_;
  vCArray<CTNGradient> painting_;
  vCArray<CTNGradient> stored_;
  CTN3ResourceCollection* collection_ = nullptr;  // owned
};
