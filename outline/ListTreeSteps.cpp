// A list's work on the pool's threads: AddAll's batch in steps, each worker taking what is left
// of a step, and work in parts.
#include "outline/ListTreeState.h"

#include <atomic>
#include <exception>
#include <mutex>

namespace pathtree {

void ListTree::State::AddInSteps(
    std::span<const Code> codes, std::size_t parts,
    const std::function<std::span<const Code>(std::size_t part)>& partOf) {
  const std::lock_guard lock(poolInUse_);
  detail::WorkerPool& pool = PoolOf(parts);
  const std::size_t workers = pool.Count();
  const std::uint32_t first = count_;
  // Step by step, every worker taking what is left of the step until it is done, then waiting
  // for the others, since each step reads what the one before wrote: the parts prepared; a
  // depth's tables one at a time, the depth above being found; the new nodes, a part at a time,
  // made, and linked to their parents, which may be made in another part.
  std::size_t levels = 0;
  bool inTables = false;
  std::size_t steps = 1;
  std::vector<std::atomic<std::size_t>> taken(1 + kMostLevelsInTables + 2);
  std::vector<std::size_t> made(workers * parts, 0);  // each worker's count of new paths in each part
  std::atomic<bool> failed = false;
  std::vector<std::exception_ptr> failures(workers + 1);
  std::size_t step = 0;
  const auto stepDone = [&]() noexcept {
    ++step;
    if (step == 1 && !failed) {
      // Prepared: found in tables where every part was placed for them, else in order after.
      try {
        inTables = true;
        for (std::size_t part = 0; part < parts; ++part) {
          inTables = inTables && !prepared_[part].tableStarts.empty();
          levels = std::max(levels, prepared_[part].levels);
        }
        inTables = StartFound(parts) && inTables;
        if (inTables) steps = 1 + levels + 2;
      } catch (...) {
        failures[workers] = std::current_exception();
        failed = true;
      }
    }
    // Found: each part's new nodes begin after those of the parts before.
    if (inTables && step == 1 + levels)
      for (std::size_t part = 0; part < parts; ++part) {
        std::size_t inPart = 0;
        for (std::size_t worker = 0; worker < workers; ++worker) inPart += made[worker * parts + part];
        partsMade_[part + 1] = partsMade_[part] + inPart;
      }
  };
  detail::StepBarrier stepEnd(workers, stepDone);
  const auto doStep = [&](std::size_t worker, std::size_t at, std::size_t item) {
    if (at == 0) return Prepare(partOf(item), prepared_[item], true);
    if (at == 1 + levels) return MakeNew(codes, first, item);
    if (at == 2 + levels) return LinkNew(first, item);
    for (std::size_t part = 0; part < parts; ++part) {
      const Prepared& prepared = prepared_[part];
      if (at - 1 >= prepared.levels) continue;
      const std::size_t group = item * prepared.levels + at - 1;
      made[worker * parts + part] += FindPlaces(first, part, prepared.tableStarts[group], prepared.tableStarts[group + 1]);
    }
  };
  pool.Run([&](std::size_t worker) {
    for (std::size_t at = 0; at < steps; ++at) {
      try {
        const std::size_t items = at == 0 || at > levels ? parts : kTables;
        for (std::size_t item; !failed && (item = taken[at]++) < items;) doStep(worker, at, item);
      } catch (...) {
        failures[worker] = std::current_exception();
        failed = true;
      }
      stepEnd.ArriveAndWait();
    }
  });
  try {
    for (const std::exception_ptr& failure : failures)
      if (failure) std::rethrow_exception(failure);
    if (partStarts_.back() == 0) return;
    if (!inTables) FindInOrder(codes, first, parts);
  } catch (...) {
    ForgetFrom(first);
    throw;
  }
  FinishFound(codes, first, parts);
}

void ListTree::State::InParallel(std::size_t parts, const std::function<void(std::size_t part)>& work) const {
  // Each worker takes the next part left; with fewer workers, each takes more.
  std::vector<std::exception_ptr> failures(parts);
  std::atomic<std::size_t> next = 0;
  const std::function<void(std::size_t)> takeParts = [&](std::size_t) {
    for (std::size_t part; (part = next++) < parts;) {
      try {
        work(part);
      } catch (...) {
        failures[part] = std::current_exception();
      }
    }
  };
  // A tree visited on two threads at once lends its pool to one of them; the other works alone.
  std::unique_lock lock(poolInUse_, std::try_to_lock);
  if (parts > 1 && lock.owns_lock()) PoolOf(parts).Run(takeParts);
  else takeParts(0);
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

detail::WorkerPool& ListTree::State::PoolOf(std::size_t workers) const {
  if (!pool_) pool_ = std::make_unique<detail::WorkerPool>(workers);
  return *pool_;
}

}  // namespace pathtree
