#include "converter/forms/HtmlForm.h"

#include "converter/forms/Escaping.h"
#include "converter/forms/PageScript.h"

namespace pathtree::converter {

namespace {

constexpr std::string_view kStyle =
    "body{font-family:sans-serif;margin:1.5em}\n"
    "ul{list-style:none;margin:0;padding-left:1.4em}\n"
    "body>ul,noscript>ul{padding-left:0}\n"
    "li{margin:.1em 0}\n"
    "li:not(:has(>details)){padding-left:1.1em}\n"
    "summary{cursor:pointer}\n"
    ".summary{color:#555;margin-top:1em}\n"
    ".label{color:#555;margin-left:.4em}\n";

}  // namespace

namespace {

constexpr PlainBytes kHtmlPlain = [] {
  PlainBytes plain{};
  for (int byte = 0; byte < 256; ++byte)
    plain[byte] = byte != '&' && byte != '<' && byte != '>' && byte != '"' && byte != '\'';
  return plain;
}();

// ASCII that stands as it is: a text of it alone is valid UTF-8 with nothing to escape.
constexpr PlainBytes kHtmlPlainAscii = [] {
  PlainBytes plain = kHtmlPlain;
  for (int byte = 0x80; byte < 256; ++byte) plain[byte] = false;
  return plain;
}();

bool PlainAscii(std::string_view text) {
  for (const char c : text)
    if (!kHtmlPlainAscii[static_cast<unsigned char>(c)]) return false;
  return true;
}

void EscapeHtml(char c, std::string& out) {
  switch (c) {
    case '&': out.append("&amp;"); break;
    case '<': out.append("&lt;"); break;
    case '>': out.append("&gt;"); break;
    case '"': out.append("&quot;"); break;
    default: out.append("&#39;");
  }
}

}  // namespace

void AppendHtmlEscaped(std::string_view text, std::string& out) { AppendEscaped(text, out, kHtmlPlain, EscapeHtml); }

HtmlForm::HtmlForm(ByteSink& out, std::string_view title, std::string_view language, bool report,
                   const FormPart& part)
    : PartForm(part), out_(out), line_(out_.Text()), language_(language), report_(report),
      open_(part.afterNodes ? part.startDepth : 0) {
  // A name that does not decode is shown with each byte that does not as U+FFFD.
  if (!utf8_.Append(title, converted_)) {
    for (const char c : title) converted_.append(static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\uFFFD");
  }
  AppendHtmlEscaped(converted_, title_);
}

void HtmlForm::AppendText(std::string_view text, std::uint64_t node) {
  // A text the locale keeps is escaped where it stands, with no copy in between; most are
  // plain ASCII, looked at once.
  if (utf8_.KeepsTexts()) {
    if (PlainAscii(text)) {
      line_.append(text);
      return;
    }
    if (!ValidUtf8(text)) throw UndecodableText(node, utf8_.Refusal());
    AppendHtmlEscaped(text, line_);
    return;
  }
  converted_.clear();
  if (!utf8_.Append(text, converted_)) throw UndecodableText(node, utf8_.Refusal());
  AppendHtmlEscaped(converted_, line_);
}

void HtmlForm::AppendName(const NodeLine& node) {
  AppendText(node.text, node.number);
  if (!node.label) return;
  line_.append(" <span class=\"label\">");
  AppendText(*node.label, node.number);
  line_.append("</span>");
}

void HtmlForm::CloseTo(std::size_t depth) {
  for (; open_ > depth; --open_) line_.append("</ul></details></li>\n");
}

// The head stays written where the first node's text raises.
void HtmlForm::Open() {
  line_.append("<!DOCTYPE html>\n<html");
  if (!language_.empty()) {
    line_.append(" lang=\"");
    AppendHtmlEscaped(language_, line_);
    line_.append("\"");
  }
  line_.append(">\n<head>\n<meta charset=\"utf-8\">\n<title>")
      .append(title_)
      .append("</title>\n<style>\n")
      .append(kStyle)
      .append("</style>\n</head>\n<body>\n<h1>")
      .append(title_)
      .append("</h1>\n<noscript><ul>\n");
}

void HtmlForm::Add(const NodeLine& node) {
  if (Opening()) Open();
  out_.AddNode([&] { AppendNode(node); });
}

void HtmlForm::AppendNode(const NodeLine& node) {
  CloseTo(node.depth);
  if (node.hasChildren) {
    line_.append("<li><details><summary>");
    AppendName(node);
    line_.append("</summary><ul>\n");
    ++open_;
  } else {
    line_.append("<li>");
    AppendName(node);
    line_.append("</li>\n");
  }
}

void HtmlForm::Close(const TreeSummary& whole) {
  line_.append("</ul></noscript>\n<script>").append(kPageScript).append("</script>\n");
  // The summary line is in English whatever the page's language.
  if (report_) line_.append("<p class=\"summary\" lang=\"en\">" + whole.Text() + "</p>\n");
  line_.append("</body>\n</html>\n");
}

}  // namespace pathtree::converter
