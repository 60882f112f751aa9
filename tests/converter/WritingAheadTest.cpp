// Which outputs a run may write ahead of its checks: only a regular file written at its end, and
// what is written after the mark is taken back to the byte.
#include "converter/out/WritingAhead.h"

#include "tests/converter/ScratchFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace pathtree::converter {

namespace {

TEST(TakeBackMark, IsSetOnlyWhereWhatIsWrittenCanBeTakenBackWhole) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  EXPECT_FALSE(TakeBackMark::Of(pipe[1])) << "a pipe";
  ::close(pipe[0]);
  ::close(pipe[1]);

  const ScratchFile appended;
  appended.Write("old\n");
  // With O_APPEND each write lands at the file's end whatever the offset, which is still 0 here
  // though the file holds 4 bytes.
  const int appending = ::open(appended.Path().c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(appending, 0);
  EXPECT_FALSE(TakeBackMark::Of(appending)) << "a file opened to append";
  ::close(appending);

  const ScratchFile overwritten;
  overwritten.Write("old\n");
  // From offset 1 of 4, writing would replace "ld\n", and cutting the file shorter cannot bring
  // those bytes back.
  ASSERT_EQ(::lseek(overwritten.Fd(), 1, SEEK_SET), 1);
  EXPECT_FALSE(TakeBackMark::Of(overwritten.Fd())) << "a file written over before its end";

  const int sealed = ::memfd_create("sealed", MFD_ALLOW_SEALING);
  ASSERT_GE(sealed, 0);
  // The seal makes any later truncation to a smaller size fail, so bytes once written could not be
  // cut off.
  ASSERT_EQ(::fcntl(sealed, F_ADD_SEALS, F_SEAL_SHRINK), 0);
  EXPECT_FALSE(TakeBackMark::Of(sealed)) << "a file sealed against shrinking";
  ::close(sealed);

  const ScratchFile limited;
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  if (before.rlim_cur == RLIM_INFINITY) {
    rlimit lower = before;
    // Only the soft limit is lowered, so an unprivileged process can raise it again.
    lower.rlim_cur = 1 << 30;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
    EXPECT_FALSE(TakeBackMark::Of(limited.Fd())) << "under a limit on the size of files";
    // The limit holds for the whole process, so it must be restored before other tests run; the
    // EXPECT above lets this line run even when it fails.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  }
}

TEST(TakeBackMark, TakesTheFileBackToItsEndWhereTheWritingBegan) {
  const ScratchFile file;
  ASSERT_EQ(::write(file.Fd(), "old\n", 4), 4);
  const std::optional<TakeBackMark> mark = TakeBackMark::Of(file.Fd());
  ASSERT_TRUE(mark);
  ASSERT_EQ(::write(file.Fd(), "written ahead\n", 14), 14);
  mark->TakeBack();
  // This checks the offset as well as the size: were the file only truncated to 4, the offset
  // would stay at 18 and this write would leave 14 zero bytes before "new".
  ASSERT_EQ(::write(file.Fd(), "new\n", 4), 4);
  EXPECT_EQ(file.Read(), "old\nnew\n");
}

}  // namespace

}  // namespace pathtree::converter
