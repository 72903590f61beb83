#include "framework/core/resource_pool.h"

namespace {

CResourcePoolSet* g_pools = nullptr;

// Pools searched when the caller asks for all of them: the font pool is left out.
constexpr int32_t kSearchedPools = 5;

}  // namespace

// ---- one pool ----

CResourcePool::~CResourcePool() { Clear(); }

ResultCode CResourcePool::Add(vCResourceObject* object) {
  if (object == nullptr) return kResultBadParameter;
  if (IndexOf(object) < 0) {
    const ResultCode code = objects_.Add(object);
    if (code != kResultSuccess) return code;
  }
  object->SetPooled(1);
  return kResultSuccess;
}

void CResourcePool::RemoveAt(int32_t index) {
  if (index < 0 || index >= objects_.count) return;
  vCResourceObject* object = objects_.data[index];
  objects_.RemoveAt(index);
  object->destroy(1);
}

void CResourcePool::Clear() {
  // From the end, so that an object whose destructor looks into the pool sees
  // only objects that still exist.
  while (objects_.count > 0) RemoveAt(objects_.count - 1);
  objects_.Free();
}

vCResourceObject* CResourcePool::FindById(int32_t id, int32_t* index) const {
  int32_t i = 0;
  for (; i < objects_.count; ++i) {
    if (objects_.data[i]->GetResourceId() == id) break;
  }
  if (index != nullptr) *index = i;
  return i < objects_.count ? objects_.data[i] : nullptr;
}

vCResourceObject* CResourcePool::FindByName(const vCString& name) const {
  for (int32_t i = 0; i < objects_.count; ++i) {
    if (objects_.data[i]->GetName() == name) return objects_.data[i];
  }
  return nullptr;
}

int32_t CResourcePool::IndexOf(const vCResourceObject* object) const {
  for (int32_t i = 0; i < objects_.count; ++i) {
    if (objects_.data[i] == object) return i;
  }
  return -1;
}

// ---- the set ----

CResourcePool* CResourcePoolSet::GetPool(int32_t pool) {
  if (pool < 0 || pool >= kResourcePoolCount) return nullptr;
  return &pools_[pool];
}

vCResourceObject* CResourcePoolSet::FindResourceById(int32_t pool, int32_t id) const {
  if (pool >= 0 && pool < kResourcePoolCount) return pools_[pool].FindById(id);
  if (pool != kAllResourcePools) return nullptr;
  for (int32_t i = 0; i < kSearchedPools; ++i) {
    if (vCResourceObject* found = pools_[i].FindById(id)) return found;
  }
  return nullptr;
}

vCResourceObject* CResourcePoolSet::FindResourceByName(int32_t pool, const vCString& name) const {
  if (pool >= 0 && pool < kResourcePoolCount) return pools_[pool].FindByName(name);
  if (pool != kAllResourcePools) return nullptr;
  for (int32_t i = 0; i < kSearchedPools; ++i) {
    if (vCResourceObject* found = pools_[i].FindByName(name)) return found;
  }
  return nullptr;
}

void CResourcePoolSet::Clear() {
  for (CResourcePool& pool : pools_) pool.Clear();
}

// ---- the application's pools ----

void SetAppResourcePools(CResourcePoolSet* pools) { g_pools = pools; }

CResourcePoolSet* GetAppResourcePools() { return g_pools; }

vCResourceObject* FindResourceById(int32_t pool, int32_t id) {
  return g_pools != nullptr ? g_pools->FindResourceById(pool, id) : nullptr;
}

vCResourceObject* FindResourceByName(int32_t pool, const vCString& name) {
  return g_pools != nullptr ? g_pools->FindResourceByName(pool, name) : nullptr;
}

ResultCode AddToResourcePool(int32_t pool, vCResourceObject* object) {
  CResourcePool* target = g_pools != nullptr ? g_pools->GetPool(pool) : nullptr;
  if (target == nullptr) return kResultBadParameter;
  return target->Add(object);
}
