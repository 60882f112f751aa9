#pragma once
// A file that the output replaces only when the run succeeds: the bytes go to a new file in the
// same folder, which is renamed over the old one at the end, so that a failed run leaves the old
// file as it was and no stray file beside it.

#include <stdexcept>
#include <string>

namespace pathtree::converter {

// The output file could not be made or put in place; File() names it, what() is the system's
// text for the error.
class OutputFileError : public std::runtime_error {
public:
  OutputFileError(std::string file, int error);
  const std::string& File() const noexcept { return file_; }

private:
  std::string file_;
};

// Whether writing to path replaces a file: where it names a regular file, or nothing yet, itself
// or through a symbolic link. A device, a FIFO or a socket is written where it is, since a file
// renamed over it would take its place.
bool ReplacesAFile(const std::string& path);

// A file written where it is, such as a device or a FIFO: opened for writing, closed at the end.
class FileInPlace {
public:
  explicit FileInPlace(const std::string& path);  // Raises OutputFileError.
  ~FileInPlace();
  FileInPlace(const FileInPlace&) = delete;
  FileInPlace& operator=(const FileInPlace&) = delete;

  int Fd() const noexcept { return fd_; }
  void Commit();  // Closes the file; raises OutputFileError.

private:
  std::string path_;
  int fd_ = -1;
};

class ReplacingFile {
public:
  // Makes the new file beside path (beside the file a symbolic link names, where path is one),
  // with the old file's permissions where it exists, else those a new file gets. Raises
  // OutputFileError. Until Commit, every signal whose default action ends the program, and that
  // is at that default, removes the new file before it ends the program, as its default would.
  explicit ReplacingFile(const std::string& path);
  // Removes the new file unless it has been committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  int Fd() const noexcept { return fd_; }
  // Closes the new file and renames it over the old one; raises OutputFileError.
  void Commit();

private:
  std::string path_;     // the file replaced
  std::string newPath_;  // the file written
  int fd_ = -1;
};

}  // namespace pathtree::converter
