// SplitPathCode on any bytes, with and without lead bytes: the reference reading agrees, no
// segment holds a separator or a NUL, and plain segments survive a round trip.
#include <pathtree/PathCode.h>
#include "tests/support/Reference.h"

#include <cstdint>
#include <string_view>

using namespace pathtree;

namespace {

using reference::Check;

// A segment holds a hyphen only as the second byte of a two-byte character.
bool HasLoneByte(std::string_view segment, const LeadBytes& lead, char byte) {
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (lead[static_cast<unsigned char>(segment[i])] && i + 1 < segment.size()) {
      ++i;
      continue;
    }
    if (segment[i] == byte) return true;
  }
  return false;
}

bool IsPlain(std::string_view segment) {
  if (segment.empty() || segment[0] == '"') return false;
  for (const char c : segment)
    if (c == ',' || (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the code page: single-byte, or lead bytes from 0x81 up to a bound.
  LeadBytes lead;
  if (data[0] & 1)
    for (int byte = 0x81; byte <= 0x81 + data[0] / 2 && byte < 0x100; ++byte) lead.set(static_cast<std::size_t>(byte));
  const std::string_view code(reinterpret_cast<const char*>(data + 1), size - 1);

  SegmentList segments;
  SplitPathCode(code, segments, lead);
  const std::vector<std::string> got = segments.ToVector();
  Check(got == reference::Split(code, lead), "agrees with the reference reading");

  bool plain = lead.none();
  for (const std::string& segment : got) {
    Check(segment.find('\0') == std::string::npos, "no NUL in a segment");
    Check(!HasLoneByte(segment, lead, '-'), "no hyphen in a segment");
    plain = plain && IsPlain(segment);
  }
  if (plain && !got.empty()) {
    std::string joined;
    for (const std::string& segment : got) joined += (joined.empty() ? "" : "-") + segment;
    SplitPathCode(joined, segments, lead);
    Check(segments.ToVector() == got, "plain segments joined by hyphens split the same again");
  }
  return 0;
}
