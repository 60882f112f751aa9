#pragma once
// One whole run of the converter in this process, for FuzzConvert's modes: the input in a memory
// file, what it wrote and said kept, under a rule for cutting the input into parts.

#include "converter/Converter.h"
#include "tests/support/Reference.h"

#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace pathtree::fuzz {

// A file in memory for the converter to read or write.
class MemoryFile {
public:
  MemoryFile() : fd_(::memfd_create("convert", 0)) { reference::Check(fd_ >= 0, "a memory file"); }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int Fd() const { return fd_; }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  void Write(std::string_view bytes) const {
    reference::Check(::pwrite(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
                     "the input written");
  }
  std::string Read() const {
    std::string bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(fd_, buffer, sizeof buffer, at);
      if (got <= 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(got));
      at += got;
    }
  }

private:
  int fd_;
};

struct Run {
  int status;
  std::string out;
  std::string err;
  bool operator==(const Run&) const = default;
};

// The converter run on the arguments and the input as a file named last.
inline Run Convert(std::vector<std::string> arguments, std::string_view input,
                   const converter::PartsRule& parts = {}) {
  const MemoryFile in;
  const MemoryFile out;
  const MemoryFile err;
  in.Write(input);
  arguments.push_back(in.Path());
  const int status = converter::RunConverter(arguments, out.Fd(), err.Fd(), parts);
  // The input's name, which the next run's input may not share, is left out of the messages.
  std::string message = err.Read();
  for (std::size_t at; (at = message.find(in.Path())) != std::string::npos;) message.replace(at, in.Path().size(), "INPUT");
  return {status, out.Read(), message};
}

}  // namespace pathtree::fuzz
