/*
 * Joins small writes in a buffer and sends large ones straight to the descriptor, going on until
 * all bytes are written or an error is thrown.
 */
#include "converter/out/Output.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pathtree::converter {

WriteError::WriteError(int error) : std::runtime_error(std::strerror(error)) {}

void FdSink::Write(std::string_view bytes) {
  // Any held byte plus a full-size piece passes the limit, so older bytes go out before a direct
  // write.
  if (buffer_.size() + bytes.size() > kBufferBytes) Flush();
  // A piece as large as the buffer gains nothing from a copy.
  if (bytes.size() >= kBufferBytes) return WriteAll(bytes);
  if (buffer_.capacity() < kBufferBytes) buffer_.reserve(kBufferBytes);
  buffer_.append(bytes);
}

void FdSink::Flush() {
  WriteAll(buffer_);
  buffer_.clear();
}

void FdSink::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd_, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) throw WriteError(errno);
    // A write may be partial: with 60 of 100 bytes taken, the last 40 go round again.
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

}  // namespace pathtree::converter
