/*
 * Ties each output form to its letter, name, help, traits and maker in one table, looked up by
 * form or handed out whole. The makers share one signature, so a form can be built from its row
 * without its class being known here or there; each takes from the settings just what its form
 * needs and gives the new form to the caller to own.
 */
#include "converter/forms/FormTable.h"

#include "converter/forms/HtmlForm.h"
#include "converter/forms/JsonForm.h"
#include "converter/forms/PageLanguage.h"
#include "converter/forms/TreeForms.h"
#include "converter/read/Input.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace pathtree::converter {

namespace {

// An explicit choice is decided before the terminal or NO_COLOR is looked at. Otherwise colour
// needs a terminal, and an empty NO_COLOR counts as not set.
bool WantsColor(ColorWhen when, int out) {
  if (when != ColorWhen::Auto) return when == ColorWhen::Always;
  const char* noColor = std::getenv("NO_COLOR");
  return ::isatty(out) == 1 && (noColor == nullptr || *noColor == '\0');
}

// The input's name, as a page's title gives it.
std::string InputName(const std::vector<std::string>& files) {
  if (files.empty()) return DisplayName("-");
  std::string name;
  for (const std::string& file : files) name += (name.empty() ? "" : ", ") + DisplayName(file);
  return name;
}

std::unique_ptr<NodeForm> MakeOutline(ByteSink& out, const FormPart&, const FormSetting&) {
  return std::make_unique<OutlineForm>(out, "\n");
}

std::unique_ptr<NodeForm> MakeOutlineCrLf(ByteSink& out, const FormPart&, const FormSetting&) {
  return std::make_unique<OutlineForm>(out, "\r\n");
}

std::unique_ptr<NodeForm> MakeDrawing(ByteSink& out, const FormPart& part, const FormSetting& setting) {
  const DrawingStyle style{WantsColor(setting.options.color, setting.outFd), !setting.options.noReport};
  return std::make_unique<DrawingForm>(out, setting.utf8Locale ? kUtf8Glyphs : kAsciiGlyphs, style, part);
}

std::unique_ptr<NodeForm> MakeCodes(ByteSink& out, const FormPart&, const FormSetting& setting) {
  const Options& options = setting.options;
  // The form keeps a reference to the code page, which must outlive it. CodeSpelling is filled by
  // position, so the values have to follow the order of its fields: the last two are both flags,
  // and swapping them would still compile.
  return std::make_unique<CodesForm>(
      out, setting.codePage,
      CodeSpelling{options.list.separator, options.list.caseSensitive, options.labels, options.nullRecords, options.csv});
}

std::unique_ptr<NodeForm> MakeJson(ByteSink& out, const FormPart& part, const FormSetting&) {
  return std::make_unique<JsonForm>(out, part);
}

std::unique_ptr<NodeForm> MakeHtml(ByteSink& out, const FormPart& part, const FormSetting& setting) {
  return std::make_unique<HtmlForm>(out, InputName(setting.options.files), PageLanguage(), !setting.options.noReport,
                                    part);
}

//                 form                   letter name    help
//                 outline text, CR LF, UTF-8, joins below, refuses nodes, maker
constexpr FormRow kForms[] = {
    {OutputForm::Outline, 0, "lf", "the outline text with LF line ends",
     true, false, false, true, false, MakeOutline},
    {OutputForm::OutlineCrLf, 0, "crlf", "the outline text with CR LF line ends, as the library writes it",
     true, true, false, true, false, MakeOutlineCrLf},
    {OutputForm::Tree, 't', "tree", "the tree drawn with the characters that tree(1) uses",
     false, false, false, true, false, MakeDrawing},
    {OutputForm::Codes, 'c', "codes", "every node's own path code, one a line",
     false, false, false, false, true, MakeCodes},
    {OutputForm::Json, 'J', "json", "the tree as JSON: nested objects with \"name\" and \"children\"",
     false, false, true, true, false, MakeJson},
    {OutputForm::Html, 'H', "html", "the tree as a page whose branches open and close",
     false, false, true, true, false, MakeHtml},
};

}  // namespace

// The table lasts as long as the program, so the span and the rows that RowOf refers to stay
// valid.
std::span<const FormRow> FormTable() { return kForms; }

const FormRow& RowOf(OutputForm form) {
  for (const FormRow& row : kForms)
    if (row.form == form) return row;
  // A form without a row gets the first one, the outline with LF, so reordering the table changes
  // this fallback.
  return kForms[0];
}

}  // namespace pathtree::converter
