#pragma once
// The tree as one self-contained HTML page: nested lists whose branches open and close
// (<details> and <summary>), the input's name as the title, and the summary line. The lists are
// in a <noscript>, for the page's script to show a branch's nodes when it is opened (PageScript.h),
// and are the page's tree where scripts do not run. No text of the markup holds a "<" of its own,
// so that none can end the <noscript> early.

#include "converter/forms/PartForm.h"
#include "converter/out/Output.h"
#include "converter/read/Utf8Text.h"

#include <string>
#include <string_view>

namespace pathtree::converter {

// Writes the page in UTF-8, every text converted from the locale's encoding and escaped.
// Raises UndecodableText, with the node's number, for a text that does not decode.
class HtmlForm : public PartForm {
public:
  // title is in the locale's encoding; language is the page's (<html lang>), none where empty;
  // report says whether the summary line is shown. After the nodes of an earlier part, the page's
  // head has been written.
  HtmlForm(ByteSink& out, std::string_view title, std::string_view language, bool report,
           const FormPart& part = {});

private:
  void Add(const NodeLine& node) override;
  void Open() override;  // the page's head, and its list opened
  void CloseTo(std::size_t depth) override;
  void Close(const TreeSummary& whole) override;
  void Flush() override { out_.Flush(); }
  void AppendText(std::string_view text, std::uint64_t node);
  void AppendName(const NodeLine& node);  // its text, then its label where it has one
  void AppendNode(const NodeLine& node);

  GatheredText out_;
  std::string& line_;  // out_'s text
  Utf8Text utf8_;
  std::string title_;
  std::string language_;
  bool report_;
  std::size_t open_ = 0;  // branches open on the current path
  std::string converted_;
};

// Appends text to out with &, <, >, " and ' written as character references.
void AppendHtmlEscaped(std::string_view text, std::string& out);

}  // namespace pathtree::converter
