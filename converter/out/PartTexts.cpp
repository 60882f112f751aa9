#include "converter/out/PartTexts.h"

#include <algorithm>
#include <utility>

namespace pathtree::converter {

// Gathers a part's text into a chunk and hands it on once it holds chunkBytes; its buffer has
// room for twice that, and a write that would outgrow it fills it and goes on in the next one,
// so that no buffer moves or grows past that.
class PartTexts::Sink : public ByteSink {
public:
  Sink(PartTexts& texts, std::size_t part) : texts_(texts), part_(part) {}
  void Write(std::string_view bytes) override {
    const std::size_t room = 2 * texts_.chunkBytes_;
    while (!bytes.empty()) {
      if (chunk_.capacity() < room) {
        chunk_ = texts_.TakeSpare();
        chunk_.reserve(room);
      }
      const std::size_t taken = std::min(bytes.size(), room - chunk_.size());
      chunk_.append(bytes.substr(0, taken));
      bytes.remove_prefix(taken);
      if (chunk_.size() >= texts_.chunkBytes_) texts_.Hand(part_, chunk_);
    }
  }
  std::string& Chunk() noexcept { return chunk_; }

private:
  PartTexts& texts_;
  std::size_t part_;
  std::string chunk_;
};

PartTexts::PartTexts(std::size_t parts, std::size_t chunkBytes, std::size_t aheadOfTaken, std::size_t aheadOfOthers)
    : chunkBytes_(chunkBytes), aheadOfTaken_(aheadOfTaken), aheadOfOthers_(aheadOfOthers), lanes_(parts) {
  sinks_.reserve(parts);
  for (std::size_t part = 0; part < parts; ++part) sinks_.push_back(std::make_unique<Sink>(*this, part));
}

PartTexts::~PartTexts() = default;

ByteSink& PartTexts::SinkOf(std::size_t part) { return *sinks_[part]; }

// Every buffer is kept for reuse, and a part's writer takes its first from those kept, so that
// the buffers are no more than were ever in use at once; each is made once, and none given back
// to the system while the texts are made, which would cost every thread's core a pause.
void PartTexts::Keep(std::string& buffer) {
  if (buffer.capacity() >= chunkBytes_ && buffer.capacity() <= 2 * chunkBytes_) spares_.push_back(std::move(buffer));
}

std::string PartTexts::TakeSpare() {
  const std::lock_guard lock(mutex_);
  return Spare();
}

std::string PartTexts::Spare() {
  if (spares_.empty()) return {};
  std::string spare = std::move(spares_.back());
  spares_.pop_back();
  spare.clear();
  return spare;
}

// Each waiting thread is woken only by what it waits for: the writer of the part being taken by
// a chunk taken of it, the writers of later parts by the taker going on to the next part, and
// the taker by a chunk or the end of the part it waits on.
void PartTexts::Hand(std::size_t part, std::string& chunk) {
  std::unique_lock lock(mutex_);
  Lane& lane = lanes_[part];
  for (;;) {
    if (abandoned_) throw Abandoned();
    if (part == taking_) {
      if (lane.ready.size() < aheadOfTaken_) break;
      lane.room.wait(lock);
    } else {
      if (waitingElsewhere_ < aheadOfOthers_) break;
      othersRoom_.wait(lock);
    }
  }
  if (part != taking_) ++waitingElsewhere_;
  lane.ready.push_back(std::move(chunk));
  chunk = Spare();
  if (part == taking_ && takerWaits_) made_.notify_one();
}

void PartTexts::End(std::size_t part, std::exception_ptr error) {
  const std::lock_guard lock(mutex_);
  // The buffer the part's writer would have filled next serves another part.
  std::string& spare = sinks_[part]->Chunk();
  Keep(spare);
  std::string().swap(spare);
  lanes_[part].done = true;
  lanes_[part].error = std::move(error);
  if (part == taking_ && takerWaits_) made_.notify_one();
}

void PartTexts::Finish(std::size_t part) {
  std::string& rest = sinks_[part]->Chunk();
  if (!rest.empty()) Hand(part, rest);
  End(part, nullptr);
}

void PartTexts::Fail(std::size_t part, std::exception_ptr error) {
  std::string& rest = sinks_[part]->Chunk();
  try {
    if (!rest.empty()) Hand(part, rest);
  } catch (const Abandoned&) {
  }
  End(part, std::move(error));
}

bool PartTexts::Next(std::size_t part, std::string& chunk) {
  std::unique_lock lock(mutex_);
  Lane& lane = lanes_[part];
  if (part != taking_) {
    // The chunks of the part now taken no longer count among those of the parts after it.
    taking_ = part;
    waitingElsewhere_ -= lane.ready.size();
    othersRoom_.notify_all();
  }
  Keep(chunk);
  takerWaits_ = true;
  made_.wait(lock, [&] { return !lane.ready.empty() || lane.done; });
  takerWaits_ = false;
  if (lane.ready.empty()) {
    if (lane.error) std::rethrow_exception(std::exchange(lane.error, nullptr));
    return false;
  }
  chunk = std::move(lane.ready.front());
  lane.ready.pop_front();
  lane.room.notify_one();
  return true;
}

void PartTexts::Abandon() {
  const std::lock_guard lock(mutex_);
  abandoned_ = true;
  othersRoom_.notify_all();
  for (Lane& lane : lanes_) lane.room.notify_all();
}

}  // namespace pathtree::converter
