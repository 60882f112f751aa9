// The nodes as the forms take them: outline text cut into nodes in pieces of any size, one node
// held back to know whether it has children, the depth limit; the drawing checked against a plain
// drawing of the loaded tree on random trees; the escaping of JSON and HTML texts, the page's
// markup and language; a text that does not decode; UTF-8 checks.
#include "converter/forms/HtmlForm.h"
#include "converter/forms/JsonForm.h"
#include "converter/forms/NodeFeed.h"
#include "converter/forms/PageLanguage.h"
#include "converter/forms/PageScript.h"
#include "converter/forms/TreeForms.h"
#include "converter/read/Utf8Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace pathtree::converter {

namespace {

// A form that keeps what it is given, as "depth:text" with "+" for children and "*" for a branch.
class Recorder : public NodeForm {
public:
  void Node(const NodeLine& node) override {
    nodes.push_back(std::to_string(node.depth) + ":" + std::string(node.text) + (node.hasChildren ? "+" : "") +
                    (node.branch ? "*" : "") + "#" + std::to_string(node.number));
  }
  void End() override { ended = true; }
  std::vector<std::string> nodes;
  bool ended = false;
};

// The last line has no line end, and is held back while the next piece may go on with it.
const std::string kOutline = "1\n\t1\n\t2\n\t\t1\n\t\t\t9\r\n2\n\t1\nlast";

TEST(NodeFeed, CutsOutlineTextGivenInPiecesOfAnySize) {
  const std::vector<std::string> expected = {"0:1+*#0", "1:1#1", "1:2+*#2", "2:1+*#3", "3:9#4", "0:2+*#5", "1:1#6", "0:last#7"};
  for (std::size_t piece = 1; piece <= kOutline.size(); ++piece) {
    Recorder recorder;
    NodeFeed feed(recorder);
    for (std::size_t at = 0; at < kOutline.size(); at += piece) feed.AddOutlineText(std::string_view(kOutline).substr(at, piece));
    feed.End();
    EXPECT_EQ(recorder.nodes, expected) << "pieces of " << piece;
    EXPECT_TRUE(recorder.ended);
  }
}

TEST(NodeFeed, LeavesOutNodesFromTheDepthLimitAndTellsBranchesCutShort) {
  Recorder recorder;
  NodeFeed feed(recorder, 2);
  feed.AddOutlineText(kOutline);
  feed.End();
  EXPECT_EQ(recorder.nodes, (std::vector<std::string>{"0:1+*#0", "1:1#1", "1:2*#2", "0:2+*#5", "1:1#6", "0:last#7"}));
  Recorder none;
  NodeFeed empty(none);
  empty.End();
  EXPECT_TRUE(none.nodes.empty());
  EXPECT_TRUE(none.ended);
}

// The drawing by the plain reading: every line from the loaded tree's own parents and indices.
std::string PlainDrawing(const TTreeNodes& tree) {
  std::string text;
  for (std::uint32_t id = 0; id < tree.Count(); ++id) {
    const TTreeNode node = tree.Node(id);
    std::string prefix;
    const auto later = [&](TTreeNode n) {
      const int siblings = n.Parent() ? n.Parent().Count() : tree.TopCount();
      return n.Index() + 1 < siblings;
    };
    if (node.Level() > 0) prefix = later(node) ? "|-- " : "`-- ";
    for (TTreeNode up = node.Parent(); up && up.Level() > 0; up = up.Parent()) prefix.insert(0, later(up) ? "|   " : "    ");
    text += prefix + std::string(node.Text()) + "\n";
  }
  return text;
}

TEST(DrawingForm, DrawsRandomTreesAsThePlainReadingDoes) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 2000; ++round) {
    TTreeNodes tree;
    std::vector<TTreeNode> path;
    for (int nodes = static_cast<int>(random() % 40); nodes > 0; --nodes) {
      const std::size_t level = random() % (path.size() + 1);
      path.resize(level);
      path.push_back(tree.AddChild(level == 0 ? TTreeNode() : path.back(), std::to_string(nodes)));
    }
    StringSink sink;
    WriteDrawing(tree, kAsciiGlyphs, sink, {});
    ASSERT_EQ(sink.text, PlainDrawing(tree));
  }
}

TEST(DrawingForm, ColoursBranchesAndEndsWithTheSummary) {
  StringSink sink;
  DrawingForm form(sink, kAsciiGlyphs, {true, true});
  NodeFeed feed(form, 2);
  feed.AddOutlineText("a\n\tb\n\t\tc\nd\n");
  feed.End();
  EXPECT_EQ(sink.text, "\x1b[1;34ma\x1b[0m\n`-- \x1b[1;34mb\x1b[0m\nd\n\n3 nodes, 2 top-level, depth 2\n");
}

TEST(AppendJsonString, EscapesQuotesBackslashesAndControlCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\n\r", "\"\\t\\n\\r\""},
      {std::string("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\""},
      {"\x7f/\xc3\xa9", "\"\x7f/\xc3\xa9\""},
  };
  for (const auto& [text, json] : cases) {
    std::string out;
    AppendJsonString(text, out);
    EXPECT_EQ(out, json);
  }
}

TEST(JsonForm, WritesNestedObjectsOneNodeALine) {
  StringSink sink;
  JsonForm form(sink);
  NodeFeed feed(form);
  feed.AddOutlineText("a\n\tb\n\t\tc\n\td\ne\n");
  feed.End();
  EXPECT_EQ(sink.text,
            "[\n"
            "  {\"name\": \"a\", \"children\": [\n"
            "    {\"name\": \"b\", \"children\": [\n"
            "      {\"name\": \"c\"}\n"
            "    ]},\n"
            "    {\"name\": \"d\"}\n"
            "  ]},\n"
            "  {\"name\": \"e\"}\n"
            "]\n");
}

TEST(AppendHtmlEscaped, WritesEveryMarkupCharacterAsAReference) {
  std::string out;
  AppendHtmlEscaped("<b>x</b> & \"y\" 'z'", out);
  EXPECT_EQ(out, "&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot; &#39;z&#39;");
}

TEST(HtmlForm, NestsBranchesInDetailsAndLeavesInItemsInsideTheNoscriptThatThePagesScriptReads) {
  StringSink sink;
  HtmlForm form(sink, "t", "de", false);
  NodeFeed feed(form);
  feed.AddOutlineText("a\n\tb\n\t\tc\nd\n");
  feed.End();
  EXPECT_TRUE(sink.text.starts_with("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n")) << sink.text;
  const std::size_t list = sink.text.find("<noscript>");
  ASSERT_NE(list, std::string::npos);
  EXPECT_EQ(sink.text.substr(list),
            "<noscript><ul>\n"
            "<li><details><summary>a</summary><ul>\n"
            "<li><details><summary>b</summary><ul>\n"
            "<li>c</li>\n"
            "</ul></details></li>\n"
            "</ul></details></li>\n"
            "<li>d</li>\n"
            "</ul></noscript>\n"
            "<script>" + std::string(kPageScript) + "</script>\n"
            "</body>\n</html>\n");
}

TEST(HtmlForm, DeclaresNoLanguageWhereItIsGivenNone) {
  StringSink sink;
  HtmlForm form(sink, "t", "", true);
  NodeFeed feed(form);
  feed.End();
  EXPECT_TRUE(sink.text.starts_with("<!DOCTYPE html>\n<html>\n<head>\n")) << sink.text;
  EXPECT_NE(sink.text.find("<p class=\"summary\" lang=\"en\">0 nodes, 0 top-level, depth 0</p>"), std::string::npos);
}

TEST(LanguageOfLocale, IsTheLanguagePartInLowerCaseAndNoneForCPosixOrWhatNamesNoLanguage) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"de_DE.UTF-8", "de"}, {"de", "de"}, {"sr_RS@latin", "sr"}, {"zh_CN.GBK", "zh"}, {"FR_fr", "fr"},
      {"ast_ES.UTF-8", "ast"}, {"C", ""}, {"POSIX", ""}, {"C.UTF-8", ""}, {"", ""}, {"x_Y", ""},
      {"/usr/lib/locale/de_DE", ""}, {"d\"e_DE", ""}, {"toolongname_XX", ""},
  };
  for (const auto& [locale, language] : cases) EXPECT_EQ(LanguageOfLocale(locale), language) << locale;
}

TEST(JsonAndHtmlForms, RaiseAtATextThatDoesNotDecodeWithTheNodesBeforeItWrittenWhole) {
  // The node's name decodes and its label does not: nothing of it is written, not even the
  // closing of the branch before it. The nodes before it fill more than a piece of what is
  // written at once, so that some are gathered still when it raises.
  struct Case {
    const char* form;
    std::function<std::unique_ptr<NodeForm>(ByteSink&)> make;
    std::string lastWritten;  // how what was written ends
  };
  const std::vector<Case> cases = {
      {"JSON", [](ByteSink& out) { return std::make_unique<JsonForm>(out); }, "    {\"name\": \"b\"}"},
      {"HTML", [](ByteSink& out) { return std::make_unique<HtmlForm>(out, "t", "", true); }, "<li>b</li>\n"},
  };
  for (const Case& c : cases) {
    StringSink sink;
    const std::unique_ptr<NodeForm> form = c.make(sink);
    NodeFeed feed(*form);
    feed.Add(0, "a");
    for (int leaf = 0; leaf < 5000; ++leaf) feed.Add(1, "leaf" + std::to_string(leaf));
    feed.Add(1, "b");
    feed.Add(0, "c", "\xff");
    try {
      feed.End();
      ADD_FAILURE() << c.form << " wrote a text that does not decode";
    } catch (const UndecodableText& error) {
      EXPECT_EQ(error.Node(), 5002u) << c.form;
    }
    EXPECT_GT(sink.text.size(), GatheredText::kPieceBytes) << c.form;
    EXPECT_TRUE(sink.text.ends_with(c.lastWritten)) << c.form << ": " << sink.text.substr(sink.text.size() - 40);
    EXPECT_EQ(sink.text.find("\"c\""), std::string::npos) << c.form;
    EXPECT_EQ(sink.text.find(">c<"), std::string::npos) << c.form;
  }
}

TEST(ValidUtf8, RefusesStrayOverlongSurrogateAndTooLargeSequences) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"ascii", true},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},  // é € 😀
      {"\xf4\x8f\xbf\xbf", true},                      // U+10FFFF
      {"\x80", false},                                 // a continuation byte alone
      {"\xc3", false},                                 // cut short
      {"\xc3(", false},
      {"\xc0\x80", false},                             // overlong NUL
      {"\xe0\x80\xaf", false},                         // overlong
      {"\xed\xa0\x80", false},                         // a surrogate
      {"\xf4\x90\x80\x80", false},                     // past U+10FFFF
      {"\xff", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(ValidUtf8(text), valid) << testing::PrintToString(text);
}

}  // namespace

}  // namespace pathtree::converter
