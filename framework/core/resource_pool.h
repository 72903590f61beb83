#pragma once
// Resource pools: the resources that many parts of the user interface share
// (text lists of menus and pop-ups, image lists, images, fonts) are loaded once
// and kept for the whole run in one of the application's pools. A pool owns
// what it holds and marks it pooled; whoever else holds a pooled object never
// deletes it.
//
// The application's pools: 0 text lists, image lists and similar, 1 images,
// 2 to 4 as their loaders decide, 5 fonts. A search of all pools covers 0 to 4
// only: fonts are found through their own pool.
//
// Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CResourcePool : public vCBaseObject {
 public:
  CResourcePool() = default;
  ~CResourcePool();
  CResourcePool(const CResourcePool&) = delete;
  CResourcePool& operator=(const CResourcePool&) = delete;

  // Appends the object and marks it pooled; from then on the pool owns it.
  // An object the pool holds already is only marked again (it is never held
  // twice, so never deleted twice). 6 for null, 5 when memory runs out.
  ResultCode Add(vCResourceObject* object);
  // Removes the entry and deletes its object; nothing outside the pool.
  void RemoveAt(int32_t index);
  // Deletes every object and empties the pool.
  void Clear();
  // The first object with the id, in pool order, or null; *index (when given)
  // receives its index, or the count when there is none.
  vCResourceObject* FindById(int32_t id, int32_t* index = nullptr) const;
  // The first object whose name equals the text exactly (an empty name equals
  // an empty text), or null.
  vCResourceObject* FindByName(const vCString& name) const;
  int32_t IndexOf(const vCResourceObject* object) const;
  // Index clamped into the pool; an empty pool is not to be asked.
  vCResourceObject* GetAt(int32_t index) const { return objects_.ElementAt(index); }
  int32_t GetCount() const { return objects_.count; }

 private:
  vCArray<vCResourceObject*> objects_;
};

enum : int32_t {
  kResourcePoolLists = 0,
  kResourcePoolImages = 1,
  kResourcePoolFonts = 5,
  kResourcePoolCount = 6,
  kAllResourcePools = -1,  // pools 0 to 4, in order
};

// The application's six pools.
class CResourcePoolSet : public vCBaseObject {
 public:
  CResourcePoolSet() = default;
  CResourcePoolSet(const CResourcePoolSet&) = delete;
  CResourcePoolSet& operator=(const CResourcePoolSet&) = delete;

  // Null for an index outside 0 to 5.
  CResourcePool* GetPool(int32_t pool);
  // With a pool index 0 to 5 that pool's look-up; with -1 pools 0 to 4 in
  // order, the first hit. Null for any other index and when nothing matches.
  vCResourceObject* FindResourceById(int32_t pool, int32_t id) const;
  vCResourceObject* FindResourceByName(int32_t pool, const vCString& name) const;
  // Empties every pool, deleting what they hold.
  void Clear();

 private:
  CResourcePool pools_[kResourcePoolCount];
};

// The application object holds its pools and publishes them here; until then
// the look-ups below find nothing and adding fails.
void SetAppResourcePools(CResourcePoolSet* pools);
CResourcePoolSet* GetAppResourcePools();

// The application's look-ups (CResourcePoolSet::FindResourceById and ByName on
// the published pools); null without pools. An object of any class may come
// back: callers check it is of the class they need.
vCResourceObject* FindResourceById(int32_t pool, int32_t id);
vCResourceObject* FindResourceByName(int32_t pool, const vCString& name);
// Adds the object to one of the application's pools (CResourcePool::Add); 6
// without published pools or for a pool index outside 0 to 5, and then the
// object stays the caller's.
ResultCode AddToResourcePool(int32_t pool, vCResourceObject* object);

// The first object of class T with the id (or name) in one of the
// application's pools, or null. Objects of other classes under the same id or
// name are passed over: a pool holds resources of several classes, and an
// object of the wrong class handed on as T would be misused.
template <typename T>
T* FindPooledById(int32_t pool, int32_t id) {
  CResourcePoolSet* pools = GetAppResourcePools();
  CResourcePool* held = pools != nullptr ? pools->GetPool(pool) : nullptr;
  if (held == nullptr) return nullptr;
  for (int32_t i = 0; i < held->GetCount(); ++i) {
    vCResourceObject* object = held->GetAt(i);
    if (object->GetResourceId() != id) continue;
    if (T* match = dynamic_cast<T*>(object)) return match;
  }
  return nullptr;
}

template <typename T>
T* FindPooledByName(int32_t pool, const vCString& name) {
  CResourcePoolSet* pools = GetAppResourcePools();
  CResourcePool* held = pools != nullptr ? pools->GetPool(pool) : nullptr;
  if (held == nullptr) return nullptr;
  for (int32_t i = 0; i < held->GetCount(); ++i) {
    vCResourceObject* object = held->GetAt(i);
    if (!(object->GetName() == name)) continue;
    if (T* match = dynamic_cast<T*>(object)) return match;
  }
  return nullptr;
}
