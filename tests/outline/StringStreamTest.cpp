// The in-memory text stream: writing at the position, seeking within bounds, reading the rest.
#include "outline/StringStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TStringStream, WritesAtThePositionOverwritingThenExtending) {
  TStringStream stream;
  stream.Write("abcdef");
  EXPECT_EQ(stream.Position(), 6u);
  stream.Seek(2, TSeekOrigin::soBeginning);
  stream.Write("XY");
  EXPECT_EQ(stream.DataString(), "abXYef");
  stream.Seek(-1, TSeekOrigin::soEnd);
  stream.Write("123");  // one byte overwritten, two appended
  EXPECT_EQ(stream.DataString(), "abXYe123");
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(TStringStream, SeeksWithinItsBounds) {
  TStringStream stream(std::string("0123456789"));
  struct SeekCase {
    std::ptrdiff_t offset;
    TSeekOrigin origin;
    std::size_t position;
  };
  const SeekCase cases[] = {
      {3, TSeekOrigin::soBeginning, 3}, {2, TSeekOrigin::soCurrent, 5},   {-2, TSeekOrigin::soEnd, 8},
      {-20, TSeekOrigin::soCurrent, 0}, {20, TSeekOrigin::soBeginning, 10}, {0, TSeekOrigin::soBeginning, 0},
  };
  for (const SeekCase& c : cases) {
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.position) << "offset " << c.offset;
    EXPECT_EQ(stream.Position(), c.position);
  }
}

TEST(TStringStream, ReadsFromThePositionToTheEndInOnePiece) {
  TStringStream stream(std::string("AB\r\nC"));
  EXPECT_EQ(stream.Position(), 0u) << "a stream made from text stands at its start";
  stream.Seek(1, TSeekOrigin::soBeginning);
  EXPECT_EQ(stream.ReadToEnd(), "B\r\nC");
  EXPECT_EQ(stream.Position(), 5u);
  EXPECT_EQ(stream.ReadToEnd(), "") << "nothing is left once read";
}

}  // namespace
