#pragma once
// Standard input that cannot be read again (a pipe, a terminal, a socket), kept in memory as it
// is read, so that a reading that must go back to its start can: the builder's way of a list,
// which falls back to the tree path on a list it does not give exactly, takes a pipe as it takes
// a file.

#include <cstddef>
#include <sys/types.h>

namespace pathtree::converter {

// How much of a pipe is kept at most: a list this large or smaller goes the builder's way, and
// the bytes it holds are charged against the conversion's budget.
inline constexpr std::size_t kMostKeptInputBytes = std::size_t{256} << 20;

// While it lives, standard input (descriptor 0) is the bytes kept (in a memory file), and after
// them, where the pipe held more than were kept, the rest of the pipe: every reading of "-" in
// InputFiles reads them in that order.
class KeptStandardInput {
public:
  // Reads standard input into memory up to its end or past mostBytes (or the limit on the size
  // of a file written), whichever comes first; a read error raises InputError naming standard
  // input, and memory that cannot be had std::bad_alloc. Keeps none, leaving standard input as
  // it is, where it is closed or no memory file can be made.
  explicit KeptStandardInput(std::size_t mostBytes);
  // Standard input is the pipe again, read up to where the readings got.
  ~KeptStandardInput();
  KeptStandardInput(const KeptStandardInput&) = delete;
  KeptStandardInput& operator=(const KeptStandardInput&) = delete;

  // Whether standard input is kept, whole or in part.
  bool Kept() const noexcept { return saved_ >= 0; }
  // Whether the pipe ended within mostBytes: standard input is then a regular file of all of
  // its bytes, which a reading can go back to the start of.
  bool Whole() const noexcept { return Kept() && rest_ < 0; }
  // The bytes kept.
  std::size_t Bytes() const noexcept { return bytes_; }

  // The next reading reads standard input from its start once more, its last: each kept byte is
  // let go of once it is read, so that what a reading builds takes the place of what it has read.
  void ReadOnceMore();

private:
  int saved_ = -1;  // the pipe, while descriptor 0 is the memory file
  int rest_ = -1;   // the pipe, where the readings read on in it after the bytes kept
  std::size_t bytes_ = 0;
};

// Reads up to bytes of standard input into into, as read(2) does: where a KeptStandardInput
// lives, its bytes kept and then the rest of the pipe.
ssize_t ReadStandardInput(char* into, std::size_t bytes);

// Whether standard input has a size known before it is read: a regular file that no rest of a
// pipe follows.
bool StandardInputHasASize() noexcept;

}  // namespace pathtree::converter
