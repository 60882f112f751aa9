// CSV records as spreadsheets export them: where a record ends, given in pieces cut anywhere,
// what its fields are, which records are refused, and fields written so that they read back.
#include "converter/read/CsvRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

using namespace std::string_literals;

// Each record as "LINES:text".
std::vector<std::string> RecordsOf(const std::vector<std::string>& pieces) {
  std::vector<std::string> records;
  CsvRecordCutter cutter;
  // Each record is copied to a string here, because a string_view may point into a piece or the
  // cutter's own buffer and need not outlast the call. The line count goes in front, so one
  // comparison checks text and count together.
  const auto take = [&](std::string_view record, std::size_t lines) {
    records.push_back(std::to_string(lines) + ":" + std::string(record));
  };
  for (const std::string& piece : pieces) cutter.Feed(piece, take);
  // Finish has to come after the last piece: a text such as "a,b" has no line end, so its only
  // record is still pending when Feed returns.
  cutter.Finish(take);
  return records;
}

TEST(CsvRecordCutter, EndsARecordAtALineEndOutsideQuotesWhereverThePiecesAreCut) {
  // The count is one more than the line feeds inside the record: the last record, "3\n""\n",x,
  // holds two and gives 3. The line end that closes a record is left out of its text, CR included,
  // and a blank line still gives an empty record, "1:".
  const std::string text = "1,Assets\r\n\"1-1\",\"two\r\nlines, \"\"quoted\"\"\"\n2\n\n\"3\n\"\"\n\",x";
  const std::vector<std::string> expected = {"1:1,Assets", "2:\"1-1\",\"two\r\nlines, \"\"quoted\"\"\"", "1:2", "1:",
                                             "3:\"3\n\"\"\n\",x"};
  EXPECT_EQ(RecordsOf({text}), expected);
  // Both bounds are included, so an empty first piece and an empty last one are tried too. In
  // between, cuts fall inside CR LF and inside a doubled quote, where the cutter must carry its
  // state into the next Feed.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(RecordsOf({text.substr(0, cut), text.substr(cut)}), expected);
  }
  std::vector<std::string> bytes;
  for (const char c : text) bytes.push_back(std::string(1, c));
  EXPECT_EQ(RecordsOf(bytes), expected);
}

TEST(CsvRecordCutter, GivesALastRecordWithoutAnEndAndNothingForAnEmptyText) {
  EXPECT_EQ(RecordsOf({"a,b"}), std::vector<std::string>{"1:a,b"});
  EXPECT_EQ(RecordsOf({"a,b\r\n"}), std::vector<std::string>{"1:a,b"});
  EXPECT_EQ(RecordsOf({""}), std::vector<std::string>{});
  // A quote that does not close runs to the end, where the field reader refuses it.
  EXPECT_EQ(RecordsOf({"\"a\nb\n"}), std::vector<std::string>{"3:\"a\nb\n"});
}

TEST(CsvFieldReader, ReadsTheCodeAndTheLabelUnquoted) {
  struct Case {
    std::string record;
    std::string code;
    std::optional<std::string> label;
  };
  const Case cases[] = {
      {"1,Assets", "1", "Assets"},
      {"\"1-1\",\"Cash, petty\"", "1-1", "Cash, petty"},
      {"1-2,\"Bank \"\"Main\"\"\"", "1-2", "Bank \"Main\""},
      {"\"1-\"\" x\"\"\",\"a\r\nb\"", "1-\" x\"", "a\r\nb"},
      {"2", "2", std::nullopt},
      {"2,", "2", ""},
      {"\"\",\"\"", "", ""},
      {"3,Label,more,\"and, more\"", "3", "Label"},
      {"", "", std::nullopt},
      {" 4 , x ", " 4 ", " x "},
      {"a\rb,c\r", "a\rb", "c\r"},
  };
  // One reader serves all the cases, so a label left over from one record would show in the next:
  // "2" must give none right after a record that had one.
  CsvFieldReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const CsvCodeAndLabel read = reader.Read(c.record);
    EXPECT_EQ(read.code, c.code);
    // Presence is compared apart from the text because "2" has no label while "2," has an empty
    // one. EXPECT_EQ goes on after a failure, so the test below keeps an absent label from being
    // dereferenced.
    EXPECT_EQ(read.label.has_value(), c.label.has_value());
    if (read.label && c.label) {
      EXPECT_EQ(*read.label, *c.label);
    }
  }
}

TEST(CsvFieldReader, RefusesWhatIsNoCsvRecordOnTheLineWhereItStands) {
  struct Case {
    std::string record;
    std::size_t line;
    std::string message;
  };
  const Case cases[] = {
      {"\"1\"x,y", 0, "CSV field 1 has text after its closing quote"},
      {"1,\"a\nb\" c", 1, "CSV field 2 has text after its closing quote"},
      {"1-\"a b\",x", 0, "CSV field 1 holds a quote but is not quoted (quote the field, and double the quote)"},
      {"1,x,y\"z", 0, "CSV field 3 holds a quote but is not quoted (quote the field, and double the quote)"},
      {"1,\"a\n\nb", 0, "CSV field 2 opens a quote that does not close"},
      {"1,\"a\n\n\"\"", 0, "CSV field 2 opens a quote that does not close"},
      {"1,\"a\n\",\"", 1, "CSV field 3 opens a quote that does not close"},
  };
  CsvFieldReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    try {
      reader.Read(c.record);
      // Reached only when Read returns; without it a record wrongly accepted would pass unnoticed.
      ADD_FAILURE() << "read";
    } catch (const MalformedCsv& malformed) {
      EXPECT_EQ(malformed.what(), c.message);
      EXPECT_EQ(malformed.Line(), c.line);
    }
  }
}

TEST(AppendCsvField, QuotesWhatNeedsItAndReadsBackAsWritten) {
  const std::string texts[] = {"1-1", "Cash, petty", "Bank \"Main\"", "two\r\nlines", "a\rb", "", " x ",
                               "\"", "\xc4\xe3\"\xba\xc3"};
  CsvFieldReader reader;
  for (const std::string& code : texts) {
    for (const std::string& label : texts) {
      std::string record;
      AppendCsvField(code, record);
      record.push_back(',');
      AppendCsvField(label, record);
      SCOPED_TRACE(record);
      std::vector<std::string> cut;
      CsvRecordCutter cutter;
      // The view may point into the temporary string passed to Feed, which is gone after that
      // statement, so the text is copied for the reader.
      const auto take = [&](std::string_view text, std::size_t) { cut.emplace_back(text); };
      cutter.Feed(record + "\r\n", take);
      cutter.Finish(take);
      // A line end left unquoted, as in "two\r\nlines", would split the record in two. This must
      // be an ASSERT, since cut[0] is read next.
      ASSERT_EQ(cut.size(), 1u);
      const CsvCodeAndLabel read = reader.Read(cut[0]);
      EXPECT_EQ(read.code, code);
      ASSERT_TRUE(read.label.has_value());
      EXPECT_EQ(*read.label, label);
    }
  }
  // Reading back cannot tell needless quotes from none, so the plain form is checked by its bytes.
  std::string plain;
  AppendCsvField("1-2", plain);
  EXPECT_EQ(plain, "1-2");
}

}  // namespace

}  // namespace pathtree::converter
