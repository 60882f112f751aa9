#include "converter/convert/CodesInParts.h"

#include "converter/convert/RefusedLine.h"
#include "outline/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <new>
#include <utility>

namespace pathtree::converter {

namespace {

// Lookups of roots that take less time on one thread than starting a few threads would.
constexpr std::size_t kRootsLookedUpAlone = std::size_t{1} << 16;

// What building a part came to: its lines, or what it raised.
struct BuiltPart {
  std::size_t lines = 0;
  std::exception_ptr error;
};

// Builds every part into its writer, the parts taken in turn by a few threads and this one,
// which alone shows the progress: the bytes that all have read. With ahead, this thread writes
// each part's text as soon as it and the parts before it are built, and the threads build.
std::vector<BuiltPart> BuildParts(const std::string& path, std::size_t size, const std::vector<ByteRange>& ranges,
                                  std::vector<std::unique_ptr<OutlineWriter>>& writers, const CheckedCodes& codes,
                                  const ReadProgress& progress, WritingAhead* ahead) {
  std::vector<BuiltPart> built(ranges.size());
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> read{0};
  const auto work = [&](bool shows) {
    for (std::size_t part = next++; part < ranges.size(); part = next++) {
      try {
        InputFiles input(path, ranges[part]);
        input.HoldLinesUpTo(kPartLineBytes);
        codes.Prepare(input);
        std::size_t last = 0;
        built[part].lines = codes.AddTo(input, *writers[part], [&](std::size_t done, std::size_t) {
          read += done - std::exchange(last, done);
          if (shows) progress(read, size);
        });
      } catch (...) {
        built[part].error = std::current_exception();
      }
      if (ahead) ahead->Built(part, built[part].error != nullptr);
    }
  };
  if (!ahead) {
    detail::WorkerPool(detail::WorkersFor(ranges.size())).Run([&](std::size_t worker) { work(worker == 0); });
    return built;
  }
  ahead->Start(ranges.size());
  detail::WorkerPool pool(detail::WorkersFor(ranges.size()) + 1);
  const std::function<void(std::size_t)> build = [&](std::size_t) { work(false); };
  if (pool.Count() == 1) work(false);
  else pool.Start(build);
  ahead->WriteAsBuilt(
      [&](std::size_t part, const std::function<void(std::string_view)>& take) { return writers[part]->ShowInPieces(take); },
      [&] { progress(read, size); });
  if (pool.Count() > 1) pool.Wait();
  return built;
}

// Whether a root of one part comes back in another. Each pair of parts is looked at once: on
// this thread where the parts have few roots, as a thread costs more than the looking then;
// else in rounds of pairs that share no part, each round's pairs side by side.
bool AnyRootShared(std::vector<std::unique_ptr<OutlineWriter>>& writers) {
  std::size_t roots = 0;
  for (const auto& writer : writers) roots += writer->Roots();
  if (roots * writers.size() <= kRootsLookedUpAlone) {
    for (std::size_t a = 0; a < writers.size(); ++a)
      for (std::size_t b = a + 1; b < writers.size(); ++b)
        if (writers[a]->SharesARootWith(*writers[b])) return true;
    return false;
  }
  // Every part meets every other once where each round pairs the first part with another and
  // the rest in a circle that turns by one each round (a part paired with none sits out).
  const std::size_t count = writers.size() + writers.size() % 2;
  std::atomic<bool> shared{false};
  detail::WorkerPool pool(detail::WorkersFor(count / 2));
  for (std::size_t round = 0; round + 1 < count && !shared; ++round) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    const auto circle = [&](std::size_t at) { return 1 + (round + at) % (count - 1); };
    pairs.emplace_back(0, circle(0));
    for (std::size_t at = 1; at < count / 2; ++at) pairs.emplace_back(circle(at), circle(count - 1 - at));
    std::atomic<std::size_t> next{0};
    pool.Run([&](std::size_t) {
      for (std::size_t pair = next++; pair < pairs.size(); pair = next++) {
        const auto [a, b] = pairs[pair];
        if (a < writers.size() && b < writers.size() && writers[a]->SharesARootWith(*writers[b])) shared = true;
      }
    });
  }
  return shared;
}

}  // namespace

std::vector<std::unique_ptr<OutlineWriter>> BuildInParts(const std::string& path, std::size_t size,
                                                         std::size_t mostParts, LineEnd lineEnd,
                                                         const CheckedCodes& codes, const ReadProgress& progress,
                                                         WritingAhead* ahead) {
  const std::vector<ByteRange> ranges = PartsBetweenRoots(path, size, mostParts);
  if (ranges.size() < 2) return {};
  std::vector<std::unique_ptr<OutlineWriter>> writers;
  for (std::size_t i = 0; i < ranges.size(); ++i)
    writers.push_back(std::make_unique<OutlineWriter>(PartBuilderBudget(ranges.size()), lineEnd));
  const std::vector<BuiltPart> built = BuildParts(path, size, ranges, writers, codes, progress, ahead);
  // What an earlier part found comes first in the input; a part that ran out of its share of
  // the budget or met a longer line than it holds leaves the whole to be converted as one.
  std::size_t linesBefore = 0;
  for (const BuiltPart& part : built) {
    if (part.error) {
      if (ahead) ahead->TakeBack();
      try {
        std::rethrow_exception(part.error);
      } catch (const std::bad_alloc&) {
        return {};
      } catch (const InputOverBudget&) {
        return {};
      } catch (const RefusedLine& refused) {
        throw refused.After(linesBefore);
      }
    }
    linesBefore += part.lines;
  }
  if (AnyRootShared(writers)) {
    if (ahead) ahead->TakeBack();
    return {};
  }
  return writers;
}

std::size_t MostPartsWrittenAhead(std::size_t size) {
  constexpr std::size_t kPartsAThread = 3;
  constexpr std::size_t kLeastPartBytes = std::size_t{512} << 10;
  const std::size_t threads = detail::WorkersFor(kMostParts);
  std::size_t parts = std::min(kPartsAThread * threads, size / kLeastPartBytes);
  while (parts > threads && PartBuilderBudget(parts) / 8 < size / parts) --parts;
  return std::max(parts, threads);
}

}  // namespace pathtree::converter
