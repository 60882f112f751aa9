#pragma once
// A file that lives as long as the object, for the converter to read from or write to: it is
// given by its descriptor or by a path to that descriptor.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace pathtree::converter {

class ScratchFile {
public:
  ScratchFile() : file_(std::tmpfile()) {}
  ~ScratchFile() { std::fclose(file_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int Fd() const { return fileno(file_); }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(Fd()); }
  void Write(const std::string& bytes) const {
    EXPECT_EQ(::pwrite(Fd(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  // Everything written to it so far, wherever its offset stands.
  std::string Read() const {
    std::string bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(Fd(), buffer, sizeof buffer, at);
      if (got <= 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(got));
      at += got;
    }
  }

private:
  std::FILE* file_;
};

}  // namespace pathtree::converter
