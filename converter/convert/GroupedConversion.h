#pragma once
// The grouped path of reading a list: read as the builder reads codes (CodeReading: the window's
// separators or a list's separator, letter case ignored or kept; lines or NUL records; no labels),
// a list is the builder's tree; a merged tree is the builder's as long as no branch below a root
// comes back after another, a sorted tree (--sort) as long as, besides, each root and each
// node's child comes after the one before it in the order asked, and a list whose roots stand
// together is the builder's one root's group at a time. So these readings, --merge, --sort and
// --sorted are built by the builder, at its speed, and fall back to the tree path, exactly,
// where the list is not so.

#include "converter/read/Input.h"
#include "converter/read/KeptInput.h"
#include "converter/convert/ListConversion.h"
#include "converter/Options.h"
#include "converter/out/Output.h"
#include "converter/out/WritingAhead.h"

#include <cstddef>
#include <functional>

namespace pathtree::converter {

// The tree path, which reads options.files from their start and writes to the sink it is given.
using TreeConversion = std::function<void(ByteSink& out)>;

// Converts the list as ConvertList does, byte for byte and error for error, where the builder
// reads the list as its options say (no --labels, --csv or --reverse), and gives true;
// gives false, having read and written nothing, where they are not, or where the input could
// not be read again for a fall back: a named pipe, or, with --sorted in a form other than the
// outline, standard input that is not a file. Standard input that is not a file is otherwise
// kept in memory as it is read (KeptStandardInput), up to mostKeptBytes, its bytes charged
// against the builder's budget; past them the tree path reads it, the bytes kept first.
//
// It falls back to byTree, reading the input again from where it began, on a list the builder
// does not give exactly: without --sorted, a segment that an outline line cannot carry, text
// that does not decode in a UTF-8 form, or a list past the builder's budget, with --merge a
// root or a branch that comes back, and with --sort a root or a child that does not come after
// the one made before it; with --sorted, in a form other than the outline, such a segment or
// text, leaving out of byTree's output what was already written. With --sorted a root, and with
// --merge --sorted a branch, that comes back is refused as the tree path refuses it (ListRefusal).
//
// Without --sorted, a large file is read in parts (as PartsEngine.h reads them); with ahead, where
// the outline is written as it is, the parts' text is written to ahead's file, the sink under
// out, while the later parts are read, and taken back, before the file is read as one or by the
// tree path, where the parts share a root or a part stops.
//
// With --sorted, a file of twice sortedPartBytes or more is read in parts of about that size,
// side by side, small enough that the parts read ahead of the one written fit in the writing's
// bounded queues; the result is the same for any size, so tests may cut small files fine.
// With --sorted, a group's text goes out each time givenFromBytes more of it are final, so that
// a group of any size takes only its open branches: where a line of the group is then refused,
// what was given of the group before it stays written (the tree path writes none of it).
inline constexpr std::size_t kSortedPartBytes = std::size_t{512} << 10;
inline constexpr std::size_t kGivenFromBytes = std::size_t{256} << 10;
bool ConvertGrouped(const Options& options, ByteSink& out, const FormMaker& makeForm, const ReadProgress& reading,
                    const TreeConversion& byTree, std::size_t sortedPartBytes = kSortedPartBytes,
                    std::size_t givenFromBytes = kGivenFromBytes, const AheadTarget* ahead = nullptr,
                    std::size_t mostKeptBytes = kMostKeptInputBytes);

}  // namespace pathtree::converter
