#pragma once
// A vCArray kept in ascending key order by a caller's key function, so that
// lookups bisect instead of scanning.
//
// Key function contract: (key, element, context) answers 0 when the element has
// the key, a negative value when the key sorts after the element and a positive
// value when it sorts before. Adding uses the new element itself as the key, so
// the function must accept an element address as a key; lookups pass whatever
// key the owner's function understands.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/result_codes.h"

// Tells the user that an owner tried to add before setting a key function.
void ReportMissingKeyFunction();

template <typename T>
class vCDictionary : public vCArray<T> {
 public:
  using KeyFunction = int32_t (*)(const void* key, const T* element, uintptr_t context);

  KeyFunction keyFunction = nullptr;
  uintptr_t context = 0;          // handed to every call of the key function
  int32_t allowDuplicates = 0;    // 0: adding a key already present fails with 29

  vCDictionary() = default;

  // Runs the destructors of the whole object (the storage and, for elements with
  // a destructor, every element go with it; what pointer elements point to
  // stays); bit 0 of flags set also gives the object's block back with MemFree.
  virtual void destroy(int32_t flags) {
    void* block = dynamic_cast<void*>(this);
    this->~vCDictionary();
    if ((flags & 1) != 0) MemFree(block);
  }

  virtual void SetKeyFunction(KeyFunction function, uintptr_t function_context) {
    keyFunction = function;
    context = function_context;
  }

  // 31 when no element has the key.
  virtual ResultCode RemoveKey(const void* key) {
    const int32_t index = FindKey(key);
    if (index < 0) return kResultKeyNotFound;
    this->RemoveAt(index, 1);
    return kResultSuccess;
  }

  virtual ~vCDictionary() = default;

  // Index of an element with the key, or -1.
  int32_t FindKey(const void* key) const {
    const int32_t n = this->count;
    if (n <= 0 || keyFunction == nullptr) return -1;
    if (n == 1) return Compare(key, 0) == 0 ? 0 : -1;
    const int32_t first = Compare(key, 0);
    if (first == 0) return 0;
    const int32_t last = Compare(key, n - 1);
    if (last == 0) return n - 1;
    if (first > 0 || last < 0) return -1;
    const Bisection found = Bisect(key);
    return found.equal ? found.index : -1;
  }

  // Inserts the element before the first element that sorts after it. An equal
  // key met at the first element or by the bisection goes before that element,
  // one met at the last element goes after it; without duplicates it is 29.
  ResultCode AddKey(const T& element) {
    if (keyFunction == nullptr) {
      ReportMissingKeyFunction();
      return kResultSuccess;
    }
    const int32_t n = this->count;
    if (n == 0) return this->Add(element);
    const void* key = &element;
    if (n == 1) {
      const int32_t r = Compare(key, 0);
      if (r > 0) return this->InsertAt(0, element);
      if (r < 0 || allowDuplicates) return this->Add(element);
      return kResultDuplicateKey;
    }
    const int32_t first = Compare(key, 0);
    if (first > 0) return this->InsertAt(0, element);
    if (first == 0) return allowDuplicates ? this->InsertAt(0, element) : kResultDuplicateKey;
    const int32_t last = Compare(key, n - 1);
    if (last < 0) return this->Add(element);
    if (last == 0) return allowDuplicates ? this->Add(element) : kResultDuplicateKey;
    const Bisection found = Bisect(key);
    if (found.equal && !allowDuplicates) return kResultDuplicateKey;
    return this->InsertAt(found.index, element);
  }

  // AddKey's placement, answering the index the element went to: -1 when an
  // equal key is refused (duplicates not allowed), the key function is
  // missing or the storage cannot grow.
  int32_t InsertSorted(const T& element) {
    if (keyFunction == nullptr) return -1;
    const int32_t n = this->count;
    const void* key = &element;
    int32_t index = n;
    if (n > 0) {
      const int32_t first = Compare(key, 0);
      const int32_t last = n > 1 ? Compare(key, n - 1) : first;
      if (first > 0) {
        index = 0;
      } else if (first == 0) {
        if (!allowDuplicates) return -1;
        index = n == 1 ? 1 : 0;
      } else if (last < 0) {
        index = n;
      } else if (last == 0) {
        if (!allowDuplicates) return -1;
        index = n;
      } else {
        const Bisection found = Bisect(key);
        if (found.equal && !allowDuplicates) return -1;
        index = found.index;
      }
    }
    return this->InsertAt(index, element) == kResultSuccess ? index : -1;
  }

  // The last element whose key is not above the key (of equal ones the last),
  // -1 when there is none: an empty dictionary, or every key above it.
  int32_t FindNearestBelow(const void* key) const {
    if (keyFunction == nullptr) return -1;
    int32_t low = 0;
    int32_t high = this->count;  // elements from high on lie above the key
    while (low < high) {
      const int32_t mid = low + (high - low) / 2;
      if (Compare(key, mid) <= 0)
        low = mid + 1;
      else
        high = mid;
    }
    return low - 1;
  }

 private:
  struct Bisection {
    bool equal;     // an element with the key was met
    int32_t index;  // that element, or else the higher neighbour of the gap the key falls in
  };

  int32_t Compare(const void* key, int32_t index) const {
    return keyFunction(key, this->data + index, context);
  }

  // Bisects between the first and the last element, both already known to
  // differ from the key, with the key between them. Every step narrows the
  // bounds, so even a key function that answers inconsistently ends the search.
  Bisection Bisect(const void* key) const {
    int32_t low = 0;
    int32_t high = this->count - 1;
    if (high - low == 1) return {false, high};
    int32_t mid = this->count / 2;
    for (;;) {
      const int32_t r = Compare(key, mid);
      if (r == 0) return {true, mid};
      if (r < 0) {
        if (mid + 1 == high) return {false, high};
        low = mid;
        mid = mid + (high - mid) / 2;
      } else {
        if (mid - 1 == low) return {false, mid};
        high = mid;
        mid = low + (mid - low) / 2;
      }
    }
  }
};
