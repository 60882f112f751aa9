#pragma once
// The one table of the output forms: each form's options, its line of the help, what the run
// must know of it, and how it is made. The command line, the help, the plan and the run all read
// it, so that a form is added by adding its row.

#include "converter/forms/NodeFeed.h"
#include "converter/forms/PartForm.h"
#include "converter/Options.h"
#include "converter/out/Output.h"
#include <pathtree/OutlineBuilder.h>
#include <pathtree/PathCode.h>

#include <memory>
#include <span>
#include <string_view>

namespace pathtree::converter {

// What a form is made with besides its sink, worked out once for a run on its own thread.
struct FormSetting {
  const Options& options;  // its colour, report, labels and input files
  int outFd;               // where the output goes: --color=auto colours only a terminal
  bool utf8Locale;         // the drawing takes tree(1)'s UTF-8 glyphs, else its ASCII ones
  const CodePage& codePage;
};

// Makes the form writing to out, for the part of the tree that part tells of.
using MakeFormFunction = std::unique_ptr<NodeForm> (*)(ByteSink& out, const FormPart& part,
                                                       const FormSetting& setting);

struct FormRow {
  OutputForm form;
  char letter;            // its short option's letter; 0 for none
  std::string_view name;  // its long option, without the hyphens
  std::string_view help;  // what its line of the help says it writes
  // The outline text as the builders give it: with no depth limit, written as it is made.
  bool writesOutlineText;
  // The builders write CR LF for it; every other form reads LF lines.
  bool readsCrLf;
  // Its texts go out in UTF-8, so a text that does not decode is refused before anything is
  // written.
  bool needsUtf8;
  // Its parts may begin at a child of a top-level node (FormPart); else at a top-level node
  // alone, as a node's path code takes its whole path.
  bool joinsBelowTopLevel;
  // Refuses a node that no list of codes builds where it stands (UnspellableNode).
  bool refusesNodes;
  MakeFormFunction make;
};

// Every form, in the order the help shows them; the first is the default.
std::span<const FormRow> FormTable();
// The row of a form.
const FormRow& RowOf(OutputForm form);

// The builders' line end for a form: CR LF where it reads CR LF, else LF.
inline LineEnd LineEndOf(const FormRow& row) { return row.readsCrLf ? LineEnd::CrLf : LineEnd::Lf; }

}  // namespace pathtree::converter
