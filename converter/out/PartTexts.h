#pragma once
// The texts of the parts of one output, each made on a thread of its own and all taken in order
// by one thread that writes them: each part's text goes in chunks through a queue of its own, so
// that making the texts and writing them overlap while the memory stays bounded however long the
// texts are.

#include "converter/out/Output.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pathtree::converter {

class PartTexts {
public:
  // Texts of parts parts, handed on in chunks of chunkBytes to twice that: at most aheadOfTaken
  // of them waiting of the part being taken, and aheadOfOthers of all later parts together, so
  // that the chunks that wait are bounded however many parts are made at once. The parts are to
  // be taken in order, and each begun no later than the parts after it.
  PartTexts(std::size_t parts, std::size_t chunkBytes, std::size_t aheadOfTaken, std::size_t aheadOfOthers);
  ~PartTexts();
  PartTexts(const PartTexts&) = delete;
  PartTexts& operator=(const PartTexts&) = delete;

  // Where a part's text is written, by one thread. A write that fills a chunk waits while the
  // part's queue is full, and raises Abandoned once the taker has stopped.
  ByteSink& SinkOf(std::size_t part);
  // The part's text is whole: hands on what is left of it.
  void Finish(std::size_t part);
  // The part's text broke off with error, after what was written of it; Next raises it there.
  void Fail(std::size_t part, std::exception_ptr error);

  // Gives the part's next chunk in chunk, waiting for it to be made; false once the part's text
  // has been given whole. Raises the part's error after its last chunk. What chunk held is
  // taken back, so that its buffer serves again.
  bool Next(std::size_t part, std::string& chunk);
  // The taker stops (its writing failed): every part's writer gets Abandoned at its next chunk.
  void Abandon();

  // What a part's writer gets once the taker has stopped.
  class Abandoned : public std::exception {
  public:
    const char* what() const noexcept override { return "the text is no longer taken"; }
  };

private:
  class Sink;
  struct Lane {
    std::deque<std::string> ready;
    bool done = false;
    std::exception_ptr error;
    std::condition_variable room;  // a chunk of it was taken
  };

  void Hand(std::size_t part, std::string& chunk);  // queues chunk and gives back a spare buffer
  void End(std::size_t part, std::exception_ptr error);
  std::string Spare();                              // an empty buffer, under the lock
  std::string TakeSpare();                          // taking the lock
  void Keep(std::string& buffer);                   // for Spare, under the lock

  const std::size_t chunkBytes_;
  const std::size_t aheadOfTaken_;
  const std::size_t aheadOfOthers_;
  std::mutex mutex_;
  std::condition_variable made_;        // a chunk of the part taken was queued, or it ended
  std::condition_variable othersRoom_;  // the taker went on to the next part, or stopped
  std::vector<Lane> lanes_;
  std::vector<std::unique_ptr<Sink>> sinks_;
  std::vector<std::string> spares_;   // buffers of chunks written, for reuse
  std::size_t taking_ = 0;            // the part being taken
  std::size_t waitingElsewhere_ = 0;  // chunks queued of the parts after it
  bool takerWaits_ = false;
  bool abandoned_ = false;
};

}  // namespace pathtree::converter
