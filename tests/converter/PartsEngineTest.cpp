// The parts engine's two joins on parts made to order: the held join names the first part in
// the file's order that failed, with the lines before it, and joins only parts that share no
// root and, sorted, whose roots stand in order; the streaming join gives each part's text in order however far the readers run ahead,
// stops where the writer says, and stops every reader where the writer raises.
#include "converter/convert/PartsEngine.h"

#include <pathtree/ListTree.h>
#include <pathtree/ThreadCount.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

// Sets the thread count for a test, so that the pool has threads on any machine.
class Threads {
public:
  explicit Threads(std::size_t count) { SetThreadCount(count); }
  ~Threads() { SetThreadCount(0); }
};

// A part whose codes are given, or which fails after a few lines; merged and sorted where its
// siblings are to stand in an order.
struct PartPlan {
  std::vector<std::string> codes;
  bool fails = false;
  SiblingOrder order = SiblingOrder::Input;
};

class PlannedConversion : public Conversion {
public:
  explicit PlannedConversion(PartPlan plan) : plan_(std::move(plan)), writer_(std::size_t{64} << 20, LineEnd::Lf) {
    if (plan_.order == SiblingOrder::Input) return;
    writer_.Watch(true, false);
    writer_.WatchOrder(plan_.order);
  }
  std::size_t Read(const ReadProgress&) override {
    for (const std::string& code : plan_.codes) writer_.Add(code);
    if (plan_.fails) throw std::runtime_error("part failed");
    return plan_.codes.size();
  }
  OutlineWriter* Text() noexcept override { return &writer_; }

private:
  PartPlan plan_;
  OutlineWriter writer_;
};

HeldParts Held(const std::vector<PartPlan>& plans) {
  std::vector<ByteRange> ranges;
  for (std::size_t part = 0; part < plans.size(); ++part) ranges.push_back({part, part + 1});
  return ConvertHeldParts(
      ranges, plans.size(),
      [&](const ByteRange& range, std::size_t) { return std::make_unique<PlannedConversion>(plans[range.begin]); }, {});
}

std::string TextOf(const HeldParts& held) {
  std::string text;
  for (const auto& part : held.parts) part->Text()->FinishInPieces([&](std::string_view piece) { text += piece; });
  return text;
}

TEST(PartsEngine, HoldsPartsThatShareNoRootAndNamesTheFirstPartThatFailed) {
  const Threads threads(4);
  const std::vector<std::string> a = {"a-1", "a-2"}, b = {"b-1"}, c = {"c-1", "c-2", "c-3"}, bAgain = {"B-2"};
  const std::vector<std::string> d = {"d"}, none;
  const SiblingOrder name = SiblingOrder::Name;
  struct Case {
    const char* name;
    std::vector<PartPlan> plans;
    bool joined;
    std::optional<std::size_t> linesBeforeFailure;
    std::string text = "a\n\t1\n\t2\nb\n\t1\nc\n\t1\n\t2\n\t3\nd\n";  // of the parts joined
  };
  const std::vector<Case> cases = {
      {"roots apart", {{a}, {b}, {c}, {{"d"}}}, true, std::nullopt},
      {"a root of the second part comes back in the fourth, letter case ignored", {{a}, {b}, {c}, {bAgain}}, false,
       std::nullopt},
      {"the second and the fourth part fail", {{a}, {c, true}, {b}, {bAgain, true}}, false, 2},
      {"only the last part fails", {{a}, {b}, {c}, {{"d"}, true}}, false, 6},
      {"sorted, the roots in order", {{a, false, name}, {b, false, name}, {c, false, name}, {d, false, name}}, true,
       std::nullopt},
      {"sorted, the roots of the third part before those of the second", {{a, false, name}, {c, false, name},
       {b, false, name}, {d, false, name}}, false, std::nullopt},
      {"sorted, a part without roots between two out of order", {{a, false, name}, {c, false, name},
       {none, false, name}, {b, false, name}}, false, std::nullopt},
      {"sorted, parts without roots", {{none, false, name}, {a, false, name}, {none, false, name},
       {b, false, name}, {c, false, name}, {d, false, name}, {none, false, name}}, true, std::nullopt},
      {"out of order, where no order is asked", {{a}, {c}, {b}}, true, std::nullopt,
       "a\n\t1\n\t2\nc\n\t1\n\t2\n\t3\nb\n\t1\n"},
  };
  for (const Case& test : cases) {
    const HeldParts held = Held(test.plans);
    EXPECT_EQ(held.joined, test.joined) << test.name;
    ASSERT_EQ(held.failure != nullptr, test.linesBeforeFailure.has_value()) << test.name;
    if (test.linesBeforeFailure) {
      EXPECT_EQ(held.linesBefore, *test.linesBeforeFailure) << test.name;
    }
    if (test.joined) {
      EXPECT_EQ(TextOf(held), test.text) << test.name;
    }
  }
}

// Each part's text, a few times the queues' room, of lines that name the part and the line.
std::string StreamedText(std::size_t part) {
  std::string text;
  for (int line = 0; text.size() < (std::size_t{1} << 20); ++line)
    text += std::to_string(part) + "-" + std::to_string(line) + "\n";
  return text;
}

TEST(PartsEngine, StreamsThePartsTextsInOrderAndStopsWhereTheWriterSays) {
  const Threads threads(4);
  constexpr std::size_t kParts = 12;
  const StreamedPartReader read = [](std::size_t part, ByteSink& sink) {
    const std::string text = StreamedText(part);
    // In pieces of many sizes, as a reading gives them.
    for (std::size_t at = 0, size = 1; at < text.size(); at += size, size = size * 3 % 70001 + 1)
      sink.Write(std::string_view(text).substr(at, size));
    if (part == 9) throw std::runtime_error("part nine failed");
  };
  std::string written;
  std::string expected;
  for (std::size_t part = 0; part < kParts; ++part) expected += StreamedText(part);
  for (const std::size_t stopAt : {kParts, std::size_t{5}, std::size_t{0}}) {
    written.clear();
    std::string failure;
    const std::optional<std::size_t> whole =
        StreamParts(kParts, 3, read, [&](std::size_t part, const NextPiece& next) {
          if (part == stopAt) return false;
          std::string chunk;
          try {
            while (next(chunk)) written += chunk;
          } catch (const std::runtime_error& error) {
            failure = error.what();
            return false;
          }
          return true;
        });
    ASSERT_TRUE(whole.has_value());
    const std::size_t end = std::min<std::size_t>(stopAt, 9);
    EXPECT_EQ(*whole, end) << "stopped at " << stopAt;
    // A failed part gives its text up to where it failed, then the failure.
    const std::size_t parts = end + (stopAt > 9 ? 1 : 0);
    std::size_t bytes = 0;
    for (std::size_t part = 0; part < parts; ++part) bytes += StreamedText(part).size();
    EXPECT_TRUE(written == expected.substr(0, bytes)) << "stopped at " << stopAt << ": " << written.size() << " bytes";
    EXPECT_EQ(failure, stopAt > 9 ? "part nine failed" : "") << "stopped at " << stopAt;
  }
}

TEST(PartsEngine, AWriterThatRaisesStopsEveryReaderWaitingOnAFullQueue) {
  const Threads threads(4);
  const StreamedPartReader read = [](std::size_t part, ByteSink& sink) {
    const std::string text = StreamedText(part);
    for (int round = 0; round < 8; ++round) sink.Write(text);
  };
  const StreamedPartWriter write = [](std::size_t part, const NextPiece& next) {
    std::string chunk;
    if (part == 1 && next(chunk)) throw std::runtime_error("the write failed");
    while (next(chunk)) {
    }
    return true;
  };
  EXPECT_THROW(StreamParts(6, 3, read, write), std::runtime_error);
}

}  // namespace

}  // namespace pathtree::converter
