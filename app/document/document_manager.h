#pragma once
// CDocumentManager: the list of open documents, front first. The front
// document is the one the canvas area shows, which gets the pen and the
// messages. The manager makes documents, brings one to the front, cycles and
// closes them, answers what the panes and menus ask about the open documents
// and passes every message on to the front document. The backbone embeds it.
//
// Documents are named by their serial across list changes, not by index.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CDocument;
class CImage;
class CProjectInfo;
class CWidget;

// Messages the manager answers.
enum : uint32_t {
  kMessagePenButton = 0xFF000017,
  kMessageDocumentCount = 0xFF001205,      // 0: into an int32
  kMessageDocumentNames = 0xFF001206,      // 0: into a vCArray<vCString>
  kMessageDocumentSerials = 0xFF001207,    // 0: into a vCArray<int64_t>
  kMessageActivateByIndex = 0xFF001208,    // the index
  kMessageActivateBySerial = 0xFF001209,   // the serial
  kMessageDocumentToFront = 0xFF00120A,    // notice: sender the new front document
  kMessageFrontDocument = 0xFF00120B,      // into a CDocument*
  kMessageDocumentAtIndex = 0xFF00120C,    // a DocumentRequest by index
  kMessageDocumentBySerial = 0xFF00120D,   // a DocumentRequest by serial
  kMessageCloseFrontDocument = 0xFF00120E,
  kMessageCycleDocuments = 0xFF00120F,     // 0 front to back, else back to front
  kMessageDocumentClosing = 0xFF001210,    // notice: sender the document going
  kMessageAnyDocumentModified = 0xFF001211,  // into an int32
};

// The canvas-area widget of the main backdrop.
inline constexpr int32_t kCanvasAreaId = 5;

// The parameter of kMessageDocumentAtIndex and kMessageDocumentBySerial.
struct DocumentRequest {
  int64_t key = 0;
  CDocument* document = nullptr;
};

// What the documents ask of the application core above them: the UI
// manager's main backdrop, which holds the canvas area. Without a registered
// host it is the main window's root backdrop.
class CXFormOverlayServices;

class CDocumentHost {
 public:
  virtual CWidget* GetMainBackdrop();
  // The backbone's transform overlay; null without one.
  virtual CXFormOverlayServices* GetTransformOverlay() { return nullptr; }

 protected:
  ~CDocumentHost() = default;
};
CDocumentHost* GetDocumentHost();
void SetDocumentHost(CDocumentHost* host);

class CDocumentManager : public vCCmdTarget {
 public:
  CDocumentManager() = default;
  ~CDocumentManager() override;
  CDocumentManager(const CDocumentManager&) = delete;
  CDocumentManager& operator=(const CDocumentManager&) = delete;

  // Starts the list afresh with one new document and its canvas: 6 without a
  // UI manager, 5 when the document cannot be made, 24 when it cannot be
  // listed (shown to the user), else the canvas's result.
  ResultCode Reset();
  // A new document with its canvas at the front; the list is left as it was
  // on failure (5 when the canvas cannot be made). Nothing is announced.
  ResultCode NewDocument();
  // Brings the document at an index (or with a serial) to the front: 6 for
  // none; nothing to do for the front one.
  ResultCode ActivateDocument(int64_t key, int32_t bySerial);
  int32_t FindBySerial(uint64_t serial) const;
  // 1, with that document brought to the front, when a document belongs to
  // the description's file; 0 otherwise.
  int32_t FindByFile(const CProjectInfo& description);
  // A painting name no open document has: the proposal (or the default
  // painting name for none), else it followed by "-" and the next number.
  vCString MakeUniqueName(const vCString& proposed) const;
  CCanvas* GetActiveCanvas() const;

  CDocument* GetFrontDocument() const { return GetDocument(0); }
  CDocument* GetDocument(int32_t index) const {
    return index >= 0 && index < documents_.count ? documents_.data[index] : nullptr;
  }
  int32_t GetDocumentCount() const { return documents_.count; }
  CWidget* GetCanvasArea() const { return canvasArea_; }

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // The forwarding handlers on the canvas area: each passes the event to the
  // same handler of the front canvas's view.
  static int32_t ForwardLeftDown(void* context, CWidget* widget, CWidget** out, Point point);
  static int32_t ForwardMouseMove(void* context, CWidget* widget, CWidget** out, Point point);
  static int32_t ForwardRightDown(void* context, CWidget* widget, CWidget** out, Point point);
  static ResultCode ForwardDraw(void* context, CWidget* widget, const Rect& rect, CImage* image, int32_t alpha);
  static int32_t ForwardHeartbeat(void* context, CWidget* widget);

 private:
  void DeleteAll();
  void InstallForwardingHandlers();
  ResultCode PenButton();
  void CloseFrontDocument();
  ResultCode CycleDocuments(int64_t param);
  // Invalidates the main window's root backdrop, then binds the front
  // canvas's view.
  void ShowFrontCanvas();

  vCArray<CDocument*> documents_;
  CWidget* canvasArea_ = nullptr;
};
