#pragma once
// The working memory: what the parts of one build hold, charged against its budget.
//
// The working memory of one build: the parts that hold it, each charged against one budget
// before it grows, so that a build that would pass the budget fails before it takes more.

#include <pathtree/MemoryBudget.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

namespace pathtree {

// A part of a build that holds heap memory.
class MemoryHolder {
public:
  virtual std::size_t MemoryUsage() const noexcept = 0;  // Heap bytes held.

protected:
  ~MemoryHolder() = default;
};

class WorkingMemory {
public:
  // A budget of `limit` bytes, kConversionMemoryBudget at the most.
  explicit WorkingMemory(std::size_t limit) noexcept : limit_(std::min(limit, kConversionMemoryBudget)) {}
  WorkingMemory(const WorkingMemory&) = delete;
  WorkingMemory& operator=(const WorkingMemory&) = delete;

  // Counts what a part holds from now on; the part must outlive this object's charges.
  void Count(const MemoryHolder& part) noexcept { parts_[partCount_++] = &part; }

  std::size_t Limit() const noexcept { return limit_; }  // The most that the parts may hold.
  // A new budget of `limit` bytes, kConversionMemoryBudget at the most, for the charges after.
  void SetLimit(std::size_t limit) noexcept { limit_ = std::min(limit, kConversionMemoryBudget); }

  // Fails with std::bad_alloc when bytes more would take what the parts hold past the budget.
  void Charge(std::size_t bytes) const {
    std::size_t held = 0;
    for (std::size_t part = 0; part < partCount_; ++part) held += parts_[part]->MemoryUsage();
    if (held > limit_ || bytes > limit_ - held) throw std::bad_alloc();
  }

private:
  std::size_t limit_;
  std::array<const MemoryHolder*, 4> parts_{};
  std::size_t partCount_ = 0;
};

}  // namespace pathtree
