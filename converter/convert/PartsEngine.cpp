#include "converter/convert/PartsEngine.h"

#include "converter/out/PartTexts.h"
#include "outline/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string_view>
#include <utility>

namespace pathtree::converter {

namespace {

// The streamed parts' texts go to the writing in chunks of this size (in buffers of twice it):
// a few of the part being written wait, and of all later parts together as many as let the
// threads that read them run ahead while a long stretch of the part written is written.
constexpr std::size_t kStreamedChunkBytes = std::size_t{64} << 10;
constexpr std::size_t kStreamedAheadOfTaken = 4;
constexpr std::size_t kStreamedAheadOfOthers = 48;

// Lookups of roots that take less time on one thread than starting a few threads would.
constexpr std::size_t kRootsLookedUpAlone = std::size_t{1} << 16;

// What reading a part came to: its lines, or what it raised.
struct ReadPart {
  std::size_t lines = 0;
  std::exception_ptr error;
};

// Reads every part, the parts taken in turn by a few threads and this one, which alone shows
// the progress: the bytes that all have read. With ahead, this thread writes each part's text
// as soon as it and the parts before it are read, and the threads read.
std::vector<ReadPart> ReadParts(std::vector<std::unique_ptr<Conversion>>& parts, std::size_t size,
                                const ReadProgress& progress, WritingAhead* ahead) {
  std::vector<ReadPart> read(parts.size());
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> bytes{0};
  const auto work = [&](bool shows) {
    for (std::size_t part = next++; part < parts.size(); part = next++) {
      try {
        std::size_t last = 0;
        read[part].lines = parts[part]->Read([&](std::size_t done, std::size_t) {
          bytes += done - std::exchange(last, done);
          if (shows && progress) progress(bytes, size);
        });
      } catch (...) {
        read[part].error = std::current_exception();
      }
      if (ahead) ahead->Built(part, read[part].error != nullptr);
    }
  };
  // The threads read from the moment each is started, and end when no part is left.
  if (!ahead) {
    const std::function<void(std::size_t)> others = [&](std::size_t) { work(false); };
    detail::WorkerPool pool(detail::WorkersFor(parts.size()), others, detail::WorkerPool::Starter::Caller);
    work(true);
    pool.Wait();
    return read;
  }
  ahead->Start(parts.size());
  const std::function<void(std::size_t)> build = [&](std::size_t) { work(false); };
  // This thread writes as soon as the first part is read, so its first thread starts the others.
  detail::WorkerPool pool(detail::WorkersFor(parts.size()) + 1, build, detail::WorkerPool::Starter::FirstThread);
  if (pool.Count() == 1) work(false);
  ahead->WriteAsBuilt(
      [&](std::size_t part, const std::function<void(std::string_view)>& take) {
        const OutlineWriter* const text = parts[part]->Text();
        return text && text->ShowInPieces(take);
      },
      [&] {
        if (progress) progress(bytes, size);
      });
  pool.Wait();
  return read;
}

// Whether a root of one part comes back in another. Each pair of parts is looked at once: on
// this thread where the parts have few roots, as a thread costs more than the looking then;
// else in rounds of pairs that share no part, each round's pairs side by side.
bool AnyRootShared(std::vector<std::unique_ptr<Conversion>>& parts) {
  std::size_t roots = 0;
  for (const auto& part : parts) roots += part->Roots();
  if (roots * parts.size() <= kRootsLookedUpAlone) {
    for (std::size_t a = 0; a < parts.size(); ++a)
      for (std::size_t b = a + 1; b < parts.size(); ++b)
        if (parts[a]->SharesARootWith(*parts[b])) return true;
    return false;
  }
  // Every part meets every other once where each round pairs the first part with another and
  // the rest in a circle that turns by one each round (a part paired with none sits out).
  const std::size_t count = parts.size() + parts.size() % 2;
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
        if (a < parts.size() && b < parts.size() && parts[a]->SharesARootWith(*parts[b])) shared = true;
      }
    });
  }
  return shared;
}

// Whether, where the reading sorts siblings, the roots of each part come after those of the
// parts before it: each part's roots stand in order, so its first is looked at against the
// last of the part before it that has any.
bool RootsInOrder(std::vector<std::unique_ptr<Conversion>>& parts) {
  Conversion* before = nullptr;
  for (const auto& part : parts) {
    if (part->Roots() == 0) continue;
    if (before && !before->RootsComeBefore(*part)) return false;
    before = part.get();
  }
  return true;
}

}  // namespace

HeldParts ConvertHeldParts(const std::vector<ByteRange>& ranges, std::size_t size, const PartConversionMaker& make,
                           const ReadProgress& progress, WritingAhead* ahead) {
  HeldParts held;
  for (const ByteRange& range : ranges) held.parts.push_back(make(range, PartBuilderBudget(ranges.size())));
  const std::vector<ReadPart> read = ReadParts(held.parts, size, progress, ahead);
  // What an earlier part found comes first in the input.
  for (const ReadPart& part : read) {
    if (part.error) {
      if (ahead) ahead->TakeBack();
      held.failure = part.error;
      return held;
    }
    held.linesBefore += part.lines;
  }
  held.linesBefore = 0;
  if (AnyRootShared(held.parts) || !RootsInOrder(held.parts)) {
    if (ahead) ahead->TakeBack();
    return held;
  }
  held.joined = true;
  return held;
}

std::size_t MostPartsWrittenAhead(std::size_t size) {
  constexpr std::size_t kPartsAThread = 3;
  constexpr std::size_t kLeastPartBytes = std::size_t{512} << 10;
  const std::size_t threads = detail::WorkersFor(kMostParts);
  const std::size_t most = std::min(kPartsAThread * threads, size / kLeastPartBytes);
  // Where even one part a thread would not have eight times its bytes, fewer parts give each
  // little more room for its bytes (each holds as many more bytes as its share grows), and lose
  // the writing that overlaps the building: the parts stay a few a thread. A part past its
  // share leaves the file to be read as one, as it would with fewer.
  if (PartBuilderBudget(threads) / 8 < size / threads) return std::max(most, threads);
  std::size_t parts = most;
  while (parts > threads && PartBuilderBudget(parts) / 8 < size / parts) --parts;
  return std::max(parts, threads);
}

std::optional<std::size_t> StreamParts(std::size_t parts, std::size_t threads, const StreamedPartReader& read,
                                       const StreamedPartWriter& write) {
  PartTexts texts(parts, kStreamedChunkBytes, kStreamedAheadOfTaken, kStreamedAheadOfOthers);
  std::atomic<std::size_t> next{0};
  const std::function<void(std::size_t)> readParts = [&](std::size_t) {
    for (std::size_t part = next++; part < parts; part = next++) {
      try {
        read(part, texts.SinkOf(part));
        texts.Finish(part);
      } catch (const PartTexts::Abandoned&) {
        texts.Fail(part, nullptr);
      } catch (...) {
        texts.Fail(part, std::current_exception());
      }
    }
  };
  detail::WorkerPool workers(threads + 1);
  if (workers.Count() == 1) return std::nullopt;
  workers.Start(readParts);
  std::size_t part = 0;
  try {
    for (; part < parts; ++part)
      if (!write(part, [&](std::string& chunk) { return texts.Next(part, chunk); })) break;
  } catch (...) {
    texts.Abandon();
    throw;
  }
  texts.Abandon();
  workers.Wait();
  return part;
}

}  // namespace pathtree::converter
