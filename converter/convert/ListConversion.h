#pragma once
// Converting a list read as the options of reading a list say (a separator, merged branches,
// letter case kept, sorting, NUL records, labels): the list is built as a tree, then written in
// the chosen form; with --sorted one root's group at a time, each written as the next begins.
// Names that outline text cannot carry are refused only by the outline forms.

#include "converter/read/Input.h"
#include "converter/read/KeptInput.h"
#include "converter/forms/NodeFeed.h"
#include "converter/Options.h"
#include "converter/out/Output.h"
#include "converter/out/WritingAhead.h"
#include "converter/forms/TreeForms.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace pathtree::converter {

// A node of the list that the chosen form cannot write; what() is the whole message, its place
// (FILE:LINE of the code that made the node) first.
class ListRefusal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Makes the chosen form, writing to a sink.
using FormMaker = std::function<std::unique_ptr<NodeForm>(ByteSink& out)>;

// Reads options.files as a list and writes it to out in the form makeForm makes (for --codes the
// one codes writer, CodesForm, spelled as the list is read). Takes the grouped path
// (GroupedConversion.h) where it can, writing ahead to ahead's file where it reads in parts, and
// keeping up to mostKeptBytes of a pipe to read again.
void ConvertList(const Options& options, ByteSink& out, const FormMaker& makeForm, const ReadProgress& reading,
                 const WriteProgress& writing, const AheadTarget* ahead = nullptr,
                 std::size_t mostKeptBytes = kMostKeptInputBytes);
// The same by the tree path alone: the list built whole as a ListTree (with --sorted one root's
// group at a time), then written.
void ConvertListByTree(const Options& options, ByteSink& out, const FormMaker& makeForm, const ReadProgress& reading,
                       const WriteProgress& writing);

}  // namespace pathtree::converter
