// Outline text written in runs of lines against the outline form fed a line at a time: at every
// moment the same bytes have gone out of a standard output sink, with lines of every length up
// to past what the sink holds, in pieces cut anywhere.
#include "converter/forms/OutlineLineWriter.h"

#include "converter/forms/NodeFeed.h"
#include "converter/forms/TreeForms.h"
#include "tests/converter/ScratchFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

std::string RandomLine(std::mt19937& random, const std::string& lineEnd) {
  static const std::vector<std::size_t> lengths = {1, 2, 30, 700, 20000, FdSink::kBufferBytes - 2,
                                                   FdSink::kBufferBytes - 1, FdSink::kBufferBytes,
                                                   FdSink::kBufferBytes + 5};
  const std::size_t length = lengths[random() % (random() % 3 == 0 ? lengths.size() : 4)];
  std::string line(random() % 3, '\t');
  line.append(length, static_cast<char>('a' + random() % 26));
  return line + lineEnd;
}

TEST(OutlineLineWriter, LeaveTheSameBytesWrittenAsTheOutlineFormAtEveryStep) {
  std::mt19937 random(18);
  for (int round = 0; round < 60; ++round) {
    ScratchFile byForm;
    ScratchFile byRuns;
    FdSink formSink(byForm.Fd());
    FdSink runSink(byRuns.Fd());
    const std::string lineEnd = random() % 2 ? "\r\n" : "\n";
    OutlineForm form(formSink, lineEnd);
    NodeFeed feed(form);
    OutlineLineWriter lines(runSink);
    for (int group = static_cast<int>(random() % 12); group >= 0; --group) {
      std::string text;
      for (int line = static_cast<int>(random() % 40); line >= 0; --line) text += RandomLine(random, lineEnd);
      // The form is given the lines as the feed reads them; the runs, in pieces cut anywhere.
      feed.AddOutlineText(text);
      while (!text.empty()) {
        const std::size_t piece = std::min<std::size_t>(text.size(), 1 + random() % 90000);
        lines.Add(std::string_view(text).substr(0, piece));
        text.erase(0, piece);
      }
      ASSERT_TRUE(byRuns.Read() == byForm.Read())
          << "round " << round << ": " << byRuns.Read().size() << " bytes written, not " << byForm.Read().size();
    }
    feed.End();
    lines.End();
    formSink.Flush();
    runSink.Flush();
    ASSERT_TRUE(byRuns.Read() == byForm.Read()) << "round " << round << " at the end";
  }
}

}  // namespace

}  // namespace pathtree::converter
