// The in-memory text stream: seeking within bounds whatever the offset, reading the rest.
#include <pathtree/StringStream.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pathtree {

namespace {

TEST(TStringStream, SeeksWithinItsBoundsWhateverTheOffset) {
  struct SeekCase {
    std::ptrdiff_t offset;
    TSeekOrigin origin;
    // The expected place counts bytes from the start, already clamped: -20 from position 8 gives
    // 0, not -12.
    std::size_t position;
  };
  // One stream, one seek after the other: each case starts where the one before it ended.
  const SeekCase cases[] = {
      {3, TSeekOrigin::soBeginning, 3},
      {2, TSeekOrigin::soCurrent, 5},
      {-2, TSeekOrigin::soEnd, 8},
      {-20, TSeekOrigin::soCurrent, 0},
      {20, TSeekOrigin::soBeginning, 10},
      {0, TSeekOrigin::soBeginning, 0},
      {PTRDIFF_MAX, TSeekOrigin::soEnd, 10},
      {PTRDIFF_MAX, TSeekOrigin::soCurrent, 10},
      {PTRDIFF_MIN, TSeekOrigin::soEnd, 0},
      {PTRDIFF_MAX, TSeekOrigin::soBeginning, 10},
      {PTRDIFF_MIN, TSeekOrigin::soCurrent, 0},
      {-1, TSeekOrigin::soEnd, 9},
      {1, TSeekOrigin::soCurrent, 10},
  };
  // Ten bytes, so positions run from 0 to 10, and 10 itself, just past the last byte, is a valid
  // place to stand.
  TStringStream stream(std::string("0123456789"));
  // Reordering the cases breaks the soCurrent ones. PTRDIFF_MAX from position 10 also checks the
  // clamping itself, since a plain signed sum would overflow before it could be compared with the
  // end.
  for (const SeekCase& c : cases) {
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.position) << "offset " << c.offset;
    EXPECT_EQ(stream.Position(), c.position);
  }
  // With no text, start and end are both 0, so either extreme must land there.
  TStringStream empty;
  EXPECT_EQ(empty.Seek(PTRDIFF_MAX, TSeekOrigin::soEnd), 0u);
  EXPECT_EQ(empty.Seek(PTRDIFF_MIN, TSeekOrigin::soEnd), 0u);
}

TEST(TStringStream, ReadsFromThePositionToTheEndInOnePiece) {
  TStringStream stream(std::string("AB\r\nC"));
  EXPECT_EQ(stream.Position(), 0u) << "a stream made from text stands at its start";
  stream.Seek(1, TSeekOrigin::soBeginning);
  // Reading from 1 takes four bytes, line break unchanged, which leaves the position at 5.
  EXPECT_EQ(stream.ReadToEnd(), "B\r\nC");
  EXPECT_EQ(stream.Position(), 5u);
  EXPECT_EQ(stream.ReadToEnd(), "") << "nothing is left once read";
}

}  // namespace

}  // namespace pathtree
