#pragma once
// The growable array every subsystem keeps its lists in. Elements are stored by
// value in storage from the allocation hooks and moved with block moves, so an
// element type must survive being moved bytewise (plain records, pointers and
// vCString all do). The only failure is want of memory (5), and a failed call
// leaves the array exactly as it was.
//
// Element types with a constructor get it run on every new slot (a vCString
// slot starts as an empty string); element types with a destructor get it run
// when an element leaves the array, so an array of strings frees its strings.
// Plain elements are left uninitialised on growth and are never destroyed: an
// array of pointers does not own what they point to.
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "framework/core/cmd_target.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/result_codes.h"

template <typename T>
class vCArray : public vCBaseObject {
 public:
  T* data = nullptr;     // null until something is stored, and after Free
  int32_t count = 0;     // elements in use
  int32_t capacity = 0;  // elements the storage holds
  int32_t growBy = -1;   // growth step in elements; -1 grows by a quarter of the count

  vCArray() = default;
  ~vCArray() { Free(); }
  // The storage belongs to exactly one array.
  vCArray(const vCArray&) = delete;
  vCArray& operator=(const vCArray&) = delete;
  // Handing the storage over leaves the other array empty (how an array is
  // given to a callee that owns it from then on).
  vCArray(vCArray&& other) noexcept
      : data(other.data), count(other.count), capacity(other.capacity), growBy(other.growBy) {
    other.data = nullptr;
    other.count = 0;
    other.capacity = 0;
  }

  // Makes the count n. Storage never shrinks except for n = 0, which releases it.
  ResultCode SetCount(int32_t n) {
    if (n == count) return kResultSuccess;
    if (n < 0) return kResultBadParameter;
    if (n == 0) {
      Free();
      return kResultSuccess;
    }
    if (n > capacity || data == nullptr) {
      const ResultCode grown = Reserve(n);
      if (grown != kResultSuccess) return grown;
    }
    if (n < count) {
      DestroyRange(n, count);
    } else {
      ConstructRange(count, n);
    }
    count = n;
    return kResultSuccess;
  }

  ResultCode Add(const T& element) {
    if (count == INT32_MAX) return kResultOutOfMemory;
    const int32_t source = IndexOf(&element);
    const ResultCode result = SetCount(count + 1);
    if (result != kResultSuccess) return result;
    Store(count - 1, element, source);
    return kResultSuccess;
  }

  // An index at or past the count stores the element at that index; the slots
  // in between are new (uninitialised for plain elements).
  ResultCode InsertAt(int32_t index, const T& element) {
    if (index < 0) index = 0;
    int32_t source = IndexOf(&element);
    if (index >= count) {
      if (index == INT32_MAX) return kResultOutOfMemory;
      const ResultCode result = SetCount(index + 1);
      if (result != kResultSuccess) return result;
      Store(index, element, source);
      return kResultSuccess;
    }
    const int32_t old_count = count;
    const ResultCode result = Reserve(static_cast<int64_t>(count) + 1);
    if (result != kResultSuccess) return result;
    std::memmove(static_cast<void*>(data + index + 1), static_cast<const void*>(data + index),
                 static_cast<size_t>(old_count - index) * sizeof(T));
    count = old_count + 1;
    ConstructRange(index, index + 1);
    if (source >= index) ++source;
    Store(index, element, source);
    return kResultSuccess;
  }

  // Removes n elements from index; n is limited to what follows the index.
  void RemoveAt(int32_t index, int32_t n = 1) {
    if (index < 0 || index >= count) return;
    if (n > count - index) n = count - index;
    if (n <= 0) return;
    DestroyRange(index, index + n);
    std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + n),
                 static_cast<size_t>(count - index - n) * sizeof(T));
    count -= n;
  }

  // The index is clamped into the elements, so a bad index reads a neighbour
  // instead of memory outside the storage. An empty array answers the start of
  // its storage: callers test the count first.
  T& ElementAt(int32_t i) { return data[Clamp(i)]; }
  const T& ElementAt(int32_t i) const { return data[Clamp(i)]; }

  // Releases the storage; growBy is kept.
  void Free() {
    DestroyRange(0, count);
    MemFree(data);
    data = nullptr;
    count = 0;
    capacity = 0;
  }

 private:
  static constexpr bool kConstructs = !std::is_trivially_default_constructible_v<T>;
  static constexpr bool kDestroys = !std::is_trivially_destructible_v<T>;

  // Largest element count whose byte size the hooks can be asked for.
  static constexpr int64_t kMaxElements =
      (static_cast<int64_t>(UINT32_MAX) / static_cast<int64_t>(sizeof(T))) < INT32_MAX
          ? static_cast<int64_t>(UINT32_MAX) / static_cast<int64_t>(sizeof(T))
          : INT32_MAX;

  int32_t Clamp(int32_t i) const {
    if (count <= 0 || i < 0) return 0;
    return i >= count ? count - 1 : i;
  }

  // Index of an element of this array, or -1: an element added from the array
  // itself must be read after the storage may have moved.
  int32_t IndexOf(const T* element) const {
    if (data == nullptr || element < data || element >= data + count) return -1;
    return static_cast<int32_t>(element - data);
  }

  void Store(int32_t index, const T& element, int32_t source) {
    if (source >= 0) {
      if (source != index) data[index] = data[source];
    } else {
      data[index] = element;
    }
  }

  // Makes room for n elements without changing the count. The first storage is
  // exactly n elements; later growth adds the step on top.
  ResultCode Reserve(int64_t n) {
    if (n > kMaxElements) return kResultOutOfMemory;
    if (data != nullptr && n <= capacity) return kResultSuccess;
    int64_t new_capacity = n;
    if (data != nullptr) {
      int64_t step = growBy;
      if (growBy == -1) {
        step = count / 4;
        if (count < 32) step = 8;
        if (count > 8195) step = 2048;
      }
      new_capacity = static_cast<int64_t>(count) + step;
      if (new_capacity < n) new_capacity = n + step;
      // A negative step must never leave the storage short of n.
      if (new_capacity < n) new_capacity = n;
      if (new_capacity > kMaxElements) new_capacity = kMaxElements;
    }
    const uint32_t bytes = static_cast<uint32_t>(new_capacity * static_cast<int64_t>(sizeof(T)));
    void* block = data == nullptr ? MemAlloc(bytes) : MemRealloc(data, bytes);
    if (block == nullptr) return kResultOutOfMemory;
    data = static_cast<T*>(block);
    capacity = static_cast<int32_t>(new_capacity);
    return kResultSuccess;
  }

  void ConstructRange(int32_t from, int32_t to) {
    if constexpr (kConstructs) {
      static_assert(std::is_default_constructible_v<T>, "array elements need a default state");
      for (int32_t i = from; i < to; ++i) new (static_cast<void*>(data + i)) T();
    }
  }

  void DestroyRange(int32_t from, int32_t to) {
    if constexpr (kDestroys) {
      for (int32_t i = from; i < to; ++i) data[i].~T();
    }
  }
};

// The operations of arrays of 8-byte records (pairs of 32-bit words).
template <typename T>
ResultCode AppendPair(vCArray<T>& array, const T& pair) {
  static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>, "pairs are two 32-bit words");
  return array.Add(pair);
}

// Makes the array an element-for-element copy of the other.
template <typename T>
ResultCode CopyPairArray(vCArray<T>& array, const vCArray<T>& other) {
  static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>, "pairs are two 32-bit words");
  if (&array == &other) return kResultSuccess;
  const ResultCode result = array.SetCount(other.count);
  if (result != kResultSuccess) return result;
  if (other.count > 0) {
    std::memcpy(static_cast<void*>(array.data), static_cast<const void*>(other.data),
                static_cast<size_t>(other.count) * sizeof(T));
  }
  return kResultSuccess;
}
