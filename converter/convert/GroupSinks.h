#pragma once
// Where the grouped reading writes its groups' outline text: the output, in turn (the whole
// outline as it is, every other form node by node), or a part's own text, read side by side
// with the others; and the byte sinks that count what goes through, or leave out what was
// written already.

#include "converter/Options.h"
#include "converter/forms/FormTable.h"
#include "converter/forms/NodeFeed.h"
#include "converter/forms/OutlineLineWriter.h"
#include "converter/convert/ListConversion.h"
#include "converter/out/Output.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace pathtree::converter::grouped {

inline bool IsOutline(OutputForm form) { return RowOf(form).writesOutlineText; }

// Passes bytes on, counting them.
class CountingSink : public ByteSink {
public:
  explicit CountingSink(ByteSink& out) : out_(out) {}
  void Write(std::string_view bytes) override {
    count_ += bytes.size();
    out_.Write(bytes);
  }
  std::size_t Count() const noexcept { return count_; }
  void Reset() noexcept { count_ = 0; }

private:
  ByteSink& out_;
  std::size_t count_ = 0;
};

// Passes bytes on but for the first few, which were written already.
class SkippingSink : public ByteSink {
public:
  SkippingSink(ByteSink& out, std::size_t skip) : out_(out), skip_(skip) {}
  void Write(std::string_view bytes) override {
    const std::size_t skipped = std::min(skip_, bytes.size());
    skip_ -= skipped;
    if (skipped < bytes.size()) out_.Write(bytes.substr(skipped));
  }

private:
  ByteSink& out_;
  std::size_t skip_;
};

// Where a reading writes its groups' outline text, piece by piece.
class GroupSink {
public:
  virtual ~GroupSink() = default;
  virtual void WritePiece(std::string_view piece) = 0;
};

// Where the groups' texts go, in turn: the whole outline as it is, every other form node by node.
class GroupOutput : public GroupSink {
public:
  GroupOutput(const Options& options, ByteSink& out, const FormMaker& makeForm)
      : options_(options), makeForm_(makeForm), counted_(out) {
    if (IsOutline(options.form) && options.maxDepth == Options().maxDepth) lines_.emplace(counted_);
  }

  void WritePiece(std::string_view piece) override { Add(piece); }

  // The next piece of the outline text.
  void Add(std::string_view piece) {
    const std::size_t skipped = std::min(skip_, piece.size());
    skip_ -= skipped;
    piece.remove_prefix(skipped);
    if (piece.empty()) return;
    if (lines_) lines_->Add(piece);
    else Feed().AddOutlineText(piece);
  }

  // The next piece of the outline text, whole lines, to a file that is cut back where the run
  // fails (the writing ahead): written as it comes, in slices as the default reading writes
  // them, as no one sees what it held at any moment. Only where it writes lines, and before any
  // piece is added line by line.
  void AddAhead(std::string_view piece) {
    for (std::size_t at = 0; at < piece.size(); at += kAheadSliceBytes) counted_.Write(piece.substr(at, kAheadSliceBytes));
  }

  // The next bytes of outline text are left out: they were given already.
  void Skip(std::size_t bytes) noexcept { skip_ = bytes; }

  void End() {
    if (lines_) lines_->End();
    else Feed().End();
  }

  std::size_t Written() const noexcept { return counted_.Count(); }

  // Whether the outline goes out as it is, line by line.
  bool WritesLines() const noexcept { return lines_.has_value(); }
  // What was written is taken back, and what the sink held dropped: the output is as if nothing
  // had been written. Only where it writes lines.
  void TakeBack() {
    counted_.Reset();
    lines_.emplace(counted_);
    skip_ = 0;
  }

private:
  static constexpr std::size_t kAheadSliceBytes = std::size_t{1} << 20;

  // The form, made once, as the tree path makes it when it first writes.
  NodeFeed& Feed() {
    if (!feed_) {
      form_ = makeForm_(counted_);
      feed_.emplace(*form_, options_.maxDepth, options_.labels.has_value());
    }
    return *feed_;
  }

  const Options& options_;
  const FormMaker& makeForm_;
  CountingSink counted_;
  std::unique_ptr<NodeForm> form_;
  std::optional<NodeFeed> feed_;
  std::optional<OutlineLineWriter> lines_;  // in place of the form, for the whole outline
  std::size_t skip_ = 0;
};

// The groups' texts of a part of the list, one after another into a sink of its own.
class PartSink : public GroupSink {
public:
  explicit PartSink(ByteSink& out) : out_(out) {}
  void WritePiece(std::string_view piece) override {
    out_.Write(piece);
    written_ += piece.size();
  }
  std::size_t Written() const noexcept { return written_; }

private:
  ByteSink& out_;
  std::size_t written_ = 0;
};

}  // namespace pathtree::converter::grouped
