#pragma once
// Converting a list read as the options of reading a list say (a separator, merged branches,
// letter case kept, sorting, NUL records, labels): the list is built as a tree, then written in
// the chosen form; with --sorted one root's group at a time, each written as the next begins.
// Names that outline text cannot carry are refused only by the outline forms.

#include "converter/Input.h"
#include "converter/Options.h"
#include "converter/Output.h"
#include "converter/TreeForms.h"

#include <stdexcept>

namespace pathtree::converter {

// A node of the list that the chosen form cannot write; what() is the whole message, its place
// (FILE:LINE of the code that made the node) first.
class ListRefusal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads options.files as a list and writes options.form to out, drawing with glyphs.
void ConvertList(const Options& options, const TreeGlyphs& glyphs, ByteSink& out, const ReadProgress& reading,
                 const WriteProgress& writing);

}  // namespace pathtree::converter
