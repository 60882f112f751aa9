#pragma once
// Writing the result: a sink of bytes, and the one that writes them to a file descriptor with
// every failure reported, so that a full disk or a closed pipe never passes for success.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pathtree::converter {

// Where a form's text goes.
class ByteSink {
public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;  // Appends bytes.
};

// A sink that keeps the bytes, for tests and small texts.
class StringSink : public ByteSink {
public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// A sink that keeps nothing: where a checking run writes, so that it takes every step, and
// meets every refusal, of the run that writes.
class DiscardingSink : public ByteSink {
public:
  void Write(std::string_view) override {}
};

// A form's text, gathered and handed to its sink in pieces of about kPieceBytes: a form makes a
// node's text at a time, and a write for each would cost more than the node.
class GatheredText {
public:
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 16;
  explicit GatheredText(ByteSink& out) noexcept : out_(out) {}

  // Where the text is appended.
  std::string& Text() noexcept { return text_; }
  // Calls appendNode(), which appends a node's text to Text(). Where it raises, nothing of the
  // node is kept: the nodes before it are written whole, and then the error goes on.
  template <class AppendFn>
  void AddNode(AppendFn&& appendNode) {
    const std::size_t before = text_.size();
    try {
      appendNode();
    } catch (...) {
      text_.resize(before);
      Flush();
      throw;
    }
    if (text_.size() >= kPieceBytes) Flush();
  }
  // Writes what is gathered; at the end of the form's text.
  void Flush() {
    out_.Write(text_);
    text_.clear();
  }

private:
  ByteSink& out_;
  std::string text_;
};

// A write that failed; what() is the system's text for the error.
class WriteError : public std::runtime_error {
public:
  explicit WriteError(int error);
};

// Buffers bytes and writes them to a file descriptor; raises WriteError when a write fails.
// The buffer is taken at the first small write, so that making a sink takes no memory.
class FdSink : public ByteSink {
public:
  // The bytes it holds at the most: a write that would take it past them writes them first, and
  // one as large is written as it comes.
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

  explicit FdSink(int fd) noexcept : fd_(fd) {}
  void Write(std::string_view bytes) override;
  // Writes what the buffer holds; call it before the end, since a failure must be reported.
  void Flush();
  // Drops what the buffer holds, unwritten.
  void Drop() noexcept { buffer_.clear(); }

private:
  void WriteAll(std::string_view bytes);

  int fd_;
  std::string buffer_;
};

}  // namespace pathtree::converter
