#pragma once
// The roots of the class tree.
//
//   vCBaseObject       empty root of every framework class, of records passed
//                      around as objects and of the containers. Its class-level
//                      operator new and delete go through the allocation hooks, so
//                      `new T(...)` of any class of the tree answers null when
//                      memory runs out (the constructor then does not run) and
//                      `delete` gives the block back with MemFree.
//   vCCmdTarget        everything that sends or receives messages. Heap objects
//                      are released through destroy(1): it runs the destructors of
//                      the most derived class and frees the block; destroy(0) runs
//                      the destructors only (objects built in storage of their own).
//   vCResourceObject   everything that can be loaded from the resource files.
//
// Any command target can reach the UI manager and the backbone through two
// program-wide pointers that start-up sets. A send whose receiver is not set (yet,
// or any more) answers 0 without effect. Messages are sent and handled on the main
// thread only; the pointers are plain variables.
//
// A message carries a 32-bit id, the sender, a 64-bit parameter passed as its low
// and high 32-bit halves (an integer, or the address of a record the sender owns
// for the length of the call) and, for HandleMessage, a set flag: for a value
// message 1 stores the value from the parameter and 0 writes the current value
// into the record the parameter points to.
#include <cstddef>
#include <cstdint>
#include <new>

#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCBaseObject {
 public:
  // Null when the size does not fit the hooks or memory runs out.
  static void* operator new(std::size_t size) noexcept;
  static void* operator new[](std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete[](void* block) noexcept;
  // Construction in storage the caller owns (MemAlloc + placement new).
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
};

class vCCmdTarget : public vCBaseObject {
 public:
  // Runs the destructors of the whole object; bit 0 of flags set also gives the
  // object's block back with MemFree (objects made with MemAlloc or new).
  virtual void destroy(int32_t flags);
  // Application messages (ids 0xF1xxxxxx among them), reached through the
  // application's SendAppMessage. A non-zero answer stops the message there.
  virtual int32_t HandleAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high);
  // The four sends ignore the object they are called on; the caller passes itself
  // as the sender. The flagged pair passes set flag 1, the other pair 0.
  virtual ResultCode SendToUIManagerFlagged(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high);
  virtual ResultCode SendToBackboneFlagged(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high);
  virtual ResultCode SendToUIManager(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high);
  virtual ResultCode SendToBackbone(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high);
  virtual ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                   int32_t set);

  virtual ~vCCmdTarget() = default;
};

// The program-wide receivers of the sends (initially null). The UI manager is
// set again to null when it is deleted, so later sends answer 0.
void SetGlobalUIManager(vCCmdTarget* target);
void SetGlobalBackbone(vCCmdTarget* target);
vCCmdTarget* GetGlobalUIManager();
vCCmdTarget* GetGlobalBackbone();

// A 64-bit message parameter split into the halves the sends take, and joined
// again by receivers. Addresses are widened with sign, as integers are.
inline int32_t ParamLow(int64_t param) { return static_cast<int32_t>(static_cast<uint64_t>(param)); }
inline int32_t ParamHigh(int64_t param) { return static_cast<int32_t>(static_cast<uint64_t>(param) >> 32); }
inline int64_t JoinParam(int32_t low, int32_t high) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                              static_cast<uint32_t>(low));
}
inline int64_t ParamFromPointer(const void* record) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(record));
}
template <typename T>
inline T* PointerFromParam(int32_t low, int32_t high) {
  return reinterpret_cast<T*>(static_cast<intptr_t>(JoinParam(low, high)));
}

class vCResourceObject : public vCCmdTarget {
 public:
  vCResourceObject() = default;
  ~vCResourceObject() override = default;

  // Answers 0.7; nothing calls it, it keeps its place among the virtual operations
  // before the loading operations that the resource classes add.
  virtual float GetDefaultFactor();

  int32_t GetResourceId() const { return resource_id_; }
  void SetResourceId(int32_t id) { resource_id_ = id; }
  uint32_t GetResourceWord() const { return resource_word_; }
  void SetResourceWord(uint32_t word) { resource_word_ = word; }
  // 1 once a resource pool has taken the object; the pool then owns it.
  int32_t IsPooled() const { return pooled_; }
  void SetPooled(int32_t pooled) { pooled_ = pooled; }
  const vCString& GetName() const { return name_; }
  void SetName(const vCString& name) { name_ = name; }
  const vCString& GetSecondText() const { return second_text_; }
  void SetSecondText(const vCString& text) { second_text_ = text; }

 protected:
  int32_t resource_id_ = 0;
  uint32_t resource_word_ = 0;  // its meaning belongs to the resource loaders
  int32_t pooled_ = 0;
  vCString name_;
  vCString second_text_;  // destroyed before the name
};
