#include "converter/forms/PartedForm.h"

#include "converter/out/PartTexts.h"
#include "outline/WorkerPool.h"
#include <pathtree/StringStream.h>
#include <pathtree/ThreadCount.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace pathtree::converter {

namespace {

// A stretch begins at the first line where one can begin past this many bytes of the one before.
constexpr std::size_t kStretchBytes = std::size_t{128} << 10;
// The form's text goes to the writing in chunks of this size (in buffers of twice it): each time
// the writing waits for a chunk, or a thread for room, the wake-up costs tens of microseconds,
// and a large chunk makes those few. Of the stretch being written a few wait; of the stretches
// after it, made meanwhile, as many as take a sixth of the memory of the outline texts, or
// kLeastAhead at the least: the more may wait, the less the threads that make them wait, and the
// more memory the form takes beside the outline.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;
constexpr std::size_t kAheadOfTaken = 2;
constexpr std::size_t kLeastAhead = 8;
// The form is made on this many threads at the most: four make it about as fast as one thread
// writes it to a file, and more only crowd the CPUs that other work shares.
constexpr std::size_t kMostMakers = 4;
// The outline text is fed to a form in slices of this size.
constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

// A builder's text as the pieces it gave, while they last, and where its stretches begin.
struct HeldText {
  std::vector<std::string_view> pieces;
  std::vector<std::size_t> starts;  // of each piece in the text
  std::size_t size = 0;
  std::vector<std::size_t> cuts;    // the start of each stretch, then the text's end
  std::vector<std::size_t> depths;  // the depth of each stretch's first line

  void Take(std::string_view piece) {
    pieces.push_back(piece);
    starts.push_back(size);
    size += piece.size();
  }

  // The start of the first line after the one that holds the byte at from that can begin a
  // stretch, and its depth: a top-level line (one that begins with no tab), or where within is
  // true, a line of depth 1 after a deeper one (so that the top-level node before it is known to
  // have children). The text's end where there is none.
  std::size_t NextCut(std::size_t from, bool within, std::size_t& depth) const {
    std::size_t piece = PieceOf(from);
    std::size_t at = from - starts[piece];
    bool deepBefore = false;  // whether the line that ends next began with a tab; not known at first
    for (; piece < pieces.size(); ++piece, at = 0) {
      const std::string_view bytes = pieces[piece];
      while (at < bytes.size()) {
        const void* end = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
        if (!end) break;
        at = static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data()) + 1;
        const std::size_t next = starts[piece] + at;
        if (next == size) return size;
        if (ByteAt(next) != '\t') {
          depth = 0;
          return next;
        }
        if (within && deepBefore && next + 1 < size && ByteAt(next + 1) != '\t') {
          depth = 1;
          return next;
        }
        deepBefore = true;
      }
    }
    return size;
  }

  std::size_t PieceOf(std::size_t offset) const {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
  }
  char ByteAt(std::size_t offset) const {
    const std::size_t piece = PieceOf(offset);
    return pieces[piece][offset - starts[piece]];
  }

  void Cut(bool within) {
    cuts.assign(1, 0);
    depths.assign(1, 0);
    while (cuts.back() + kStretchBytes < size) {
      std::size_t depth = 0;
      const std::size_t next = NextCut(cuts.back() + kStretchBytes, within, depth);
      if (next >= size) break;
      cuts.push_back(next);
      depths.push_back(depth);
    }
    cuts.push_back(size);
    if (size == 0) cuts.assign(1, 0);
  }

  std::size_t Stretches() const { return cuts.empty() ? 0 : cuts.size() - 1; }

  // Calls take with the bytes of stretch in order, in slices.
  template <class TakeFn>
  void ForEachSlice(std::size_t stretch, TakeFn&& take) const {
    const std::size_t begin = cuts[stretch];
    const std::size_t end = cuts[stretch + 1];
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
      const std::size_t pieceBegin = starts[piece];
      const std::size_t pieceEnd = pieceBegin + pieces[piece].size();
      if (pieceEnd <= begin || pieceBegin >= end) continue;
      const std::size_t from = std::max(begin, pieceBegin);
      const std::size_t to = std::min(end, pieceEnd);
      for (std::size_t at = from; at < to; at += kSliceBytes)
        take(pieces[piece].substr(at - pieceBegin, std::min(kSliceBytes, to - at)));
    }
  }
};

// What the threads share: each builder's text once it is held, or what holding it raised, and
// whether the writing has stopped.
class Board {
public:
  explicit Board(std::size_t writers) : texts_(writers), held_(writers, false), failed_(writers) {}

  HeldText& TextOf(std::size_t writer) { return texts_[writer]; }
  void Held(std::size_t writer) { Tell([&] { held_[writer] = true; }); }
  void Failed(std::size_t writer, std::exception_ptr error) {
    Tell([&] {
      failed_[writer] = std::move(error);
      held_[writer] = true;
    });
  }
  void Abandon() { Tell([&] { abandoned_ = true; }); }

  // Waits until the writer's text is held (or failed); false where the writing has stopped.
  bool Enter(std::size_t writer) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return abandoned_ || held_[writer]; });
    return !abandoned_;
  }
  std::exception_ptr FailureOf(std::size_t writer) {
    const std::lock_guard lock(mutex_);
    return failed_[writer];
  }

private:
  template <class ChangeFn>
  void Tell(ChangeFn&& change) {
    const std::lock_guard lock(mutex_);
    change();
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<HeldText> texts_;
  std::vector<bool> held_;
  std::vector<std::exception_ptr> failed_;
  bool abandoned_ = false;
};

// One stretch's place: its builder, its number there, and whether a node comes before it.
struct Lane {
  std::size_t writer;
  std::size_t stretch;
  bool afterNodes;
};

}  // namespace

bool WriteFormInParts(const std::vector<OutlineWriter*>& writers, const PartFormMaker& makeForm, std::size_t maxDepth,
                      bool joinsBelowTopLevel, ByteSink& out, const OutlineProgress& progress) {
  // Stretches begin below a top-level node only where its children are shown.
  const bool within = joinsBelowTopLevel && maxDepth >= 2;
  // Each builder's text has at most so many stretches; a lane for each, the unused ones empty.
  // The sizes are taken before any text is: a writer that gives its text away is left empty.
  std::vector<std::size_t> sizes;
  for (const OutlineWriter* writer : writers) sizes.push_back(writer->Size());
  std::vector<Lane> lanes;
  bool afterNodes = false;
  std::size_t total = 0;
  for (std::size_t writer = 0; writer < writers.size(); ++writer) {
    const std::size_t size = sizes[writer];
    for (std::size_t stretch = 0; stretch <= size / kStretchBytes; ++stretch)
      lanes.push_back({writer, stretch, afterNodes || stretch > 0});
    // Every builder's text begins with a root, which no depth limit leaves out.
    afterNodes = afterNodes || size > 0;
    total += size;
  }
  Board board(writers.size());
  const std::size_t aheadOfOthers = std::max(kLeastAhead, total / 6 / (2 * kChunkBytes));
  PartTexts texts(lanes.size(), kChunkBytes, kAheadOfTaken, aheadOfOthers);
  std::vector<TreeSummary> summaries(lanes.size());
  std::vector<std::size_t> laneEnds(lanes.size(), 0);  // outline bytes up to the stretch's end

  // Each builder's text is held as it stands, by the first thread free, which cuts it into its
  // stretches and then makes stretches; a text that is put together first (a root whose group
  // came back) is held as the stream it is finished into.
  std::vector<std::unique_ptr<TStringStream>> finished(writers.size());
  const auto hold = [&](std::size_t writer) {
    HeldText& text = board.TextOf(writer);
    try {
      const auto take = [&](std::string_view piece) { text.Take(piece); };
      if (!writers[writer]->ShowInPieces(take)) {
        finished[writer] = writers[writer]->Finish();
        if (finished[writer]->Size() > 0) take(finished[writer]->DataString());
      }
      if (text.size != sizes[writer]) throw std::logic_error("outline text other than it was said to be");
      text.Cut(within);
      board.Held(writer);
    } catch (...) {
      board.Failed(writer, std::current_exception());
    }
  };
  std::atomic<std::size_t> nextLane{0};
  const auto make = [&] {
    for (std::size_t lane = nextLane++; lane < lanes.size(); lane = nextLane++) {
      const Lane& place = lanes[lane];
      if (!board.Enter(place.writer)) return;
      const HeldText& text = board.TextOf(place.writer);
      const bool made = place.stretch < text.Stretches();
      try {
        if (const std::exception_ptr failure = board.FailureOf(place.writer)) {
          texts.Fail(lane, place.stretch == 0 ? failure : nullptr);
        } else if (made) {
          const std::size_t endDepth = place.stretch + 1 < text.Stretches() ? text.depths[place.stretch + 1] : 0;
          const std::unique_ptr<NodeForm> form =
              makeForm(texts.SinkOf(lane), {place.afterNodes, false, {}, text.depths[place.stretch], endDepth});
          NodeFeed feed(*form, maxDepth);
          text.ForEachSlice(place.stretch, [&](std::string_view slice) { feed.AddOutlineText(slice); });
          feed.End();
          summaries[lane] = form->Summary();
          laneEnds[lane] = text.cuts[place.stretch + 1];
          texts.Finish(lane);
        } else {
          texts.Finish(lane);
        }
      } catch (const PartTexts::Abandoned&) {
        texts.Fail(lane, nullptr);
      } catch (...) {
        texts.Fail(lane, std::current_exception());
      }
    }
  };
  // The pool's threads from 1: each holds the builders' texts not yet held, then makes.
  std::atomic<std::size_t> nextHeld{0};
  const std::function<void(std::size_t)> work = [&](std::size_t) {
    for (std::size_t writer = nextHeld++; writer < writers.size(); writer = nextHeld++) hold(writer);
    make();
  };

  if (ThreadCount() == 1) return false;
  // Each thread makes from the moment it is started, and ends when no stretch is left.
  detail::WorkerPool threads(1 + detail::WorkersFor(kMostMakers), work, detail::WorkerPool::Starter::Caller);
  // A thread at least, or nothing is taken.
  if (threads.Count() < 2) return false;
  TreeSummary summary;
  try {
    std::string chunk;
    std::size_t done = 0;
    std::size_t doneBefore = 0;  // of the builders before the stretch's
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
      if (lane > 0 && lanes[lane].writer != lanes[lane - 1].writer) doneBefore += sizes[lanes[lane - 1].writer];
      while (texts.Next(lane, chunk)) {
        out.Write(chunk);
        if (progress) progress(done, total);
      }
      if (laneEnds[lane] > 0) done = doneBefore + laneEnds[lane];
      summary.Add(summaries[lane]);
    }
  } catch (...) {
    // The threads are let go before they are waited for.
    board.Abandon();
    texts.Abandon();
    throw;
  }
  threads.Wait();
  makeForm(out, {afterNodes, true, summary})->End();
  return true;
}

}  // namespace pathtree::converter
