#include "converter/convert/ListConversion.h"

#include "converter/forms/FormTable.h"
#include <pathtree/Errors.h>
#include <pathtree/ListTree.h>
#include <pathtree/SegmentText.h>
#include <pathtree/TextCompare.h>
#include <pathtree/ThreadCount.h>
#include "converter/read/CsvRecords.h"
#include "converter/convert/CodeDepth.h"
#include "converter/convert/FirstRefusal.h"
#include "converter/convert/FirstUnspellable.h"
#include "converter/convert/GroupedConversion.h"
#include "converter/Hints.h"
#include "converter/read/Utf8Text.h"
#include "converter/convert/WrittenRoots.h"
#include "outline/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pathtree::converter {

namespace {

// A code's origin holds its file's number above its line's.
constexpr int kFileShift = 40;

class ListRun {
public:
  ListRun(const Options& options, ByteSink& out, const FormMaker& makeForm, const WriteProgress& writing)
      : options_(options), out_(out), makeForm_(makeForm), writing_(writing),
        list_(std::make_unique<ListTree>(options.list, kListBudget)) {}
  ListRun(const ListRun&) = delete;
  ListRun& operator=(const ListRun&) = delete;

  void Read(const ReadProgress& progress) {
    InputFiles input(options_.files);
    const auto end = options_.nullRecords ? InputFiles::RecordEnd::Nul
                     : options_.csv       ? InputFiles::RecordEnd::CsvRecord
                                          : InputFiles::RecordEnd::Line;
    input.ForEachRecord(
        end,
        [&](std::string_view record, const std::string& file, std::size_t number) {
          if (files_.empty() || files_.back() != file) files_.push_back(file);
          const std::uint64_t origin = (std::uint64_t{files_.size() - 1} << kFileShift) | number;
          std::optional<std::string_view> label;
          if (options_.csv) {
            const CsvCodeAndLabel fields = ReadCsvFields(record, origin);
            record = fields.code;
            label = fields.label;
          } else if (options_.labels) {
            if (const std::size_t at = FindSeparator(record, *options_.labels, codePage_); at != std::string_view::npos) {
              label = record.substr(at + options_.labels->size());
              record = record.substr(0, at);
            }
          }
          if (record.size() >= kMostCodeLevels) CheckCodeDepth(record, origin);
          if (!options_.sorted) return Keep(record, origin, label);
          list_->Split(record, segments_);
          if (segments_.Empty()) return;
          if (!group_ || !list_->Same(*group_, segments_[0])) StartGroup(segments_[0], origin);
          groupHasChildren_ = groupHasChildren_ || segments_.Count() > 1;
          try {
            list_->AddSegments(segments_, origin, label);
          } catch (const EBranchComesBack& back) {
            CheckGroup();  // a line before it that the form refuses is refused first
            throw ListRefusal(PlaceOf(back.Origin()) + ": branch \"" + Printable(back.Segment(), codePage_) +
                              "\" comes back after another; --sorted needs each branch's codes together");
          }
        },
        progress);
    AddKept(false);
  }

  // The tree of what was read, or with --sorted of the last group, in the chosen form, which
  // then ends.
  void Finish() {
    Write();
    if (feed_) RefusingWhatTheFormRefuses(fed_ - list_->Count(), [&] { feed_->End(); });
  }

private:
  CsvCodeAndLabel ReadCsvFields(std::string_view record, std::uint64_t origin) {
    try {
      return csvFields_.Read(record);
    } catch (const MalformedCsv& malformed) {
      throw ListRefusal(PlaceOf(origin + malformed.Line()) + ": " + malformed.what());
    }
  }

  // Refuses a code of more levels than --codes writes, where it is the form and -L does not
  // leave them out: only a code at least that long can be one.
  void CheckCodeDepth(std::string_view code, std::uint64_t origin) {
    if (options_.form != OutputForm::Codes || options_.maxDepth <= kMostCodeLevels) return;
    list_->Split(code, segments_);
    if (segments_.Count() <= kMostCodeLevels) return;
    // A line before it that the form refuses is refused first, from the codes before it.
    AddKept(false);
    CheckGroup();
    throw ListRefusal(PlaceOf(origin) + ": " + TooDeepText("code", Printable(code, codePage_), segments_.Count()));
  }

  // With --sorted each root's group is written once the next root begins, and only its root's
  // key is kept, to refuse a root that comes back. A root left without children that can still
  // come back, as in a list sorted by its bytes (CanComeBackAfter), is held: its group and those
  // after it are written together once none of the roots held can come back.
  void StartGroup(std::string_view root, std::uint64_t origin) {
    std::string key(root);
    if (!options_.list.caseSensitive) folder_.Fold(root, key);
    const bool held = std::find_if(heldRoots_.begin(), heldRoots_.end(), [&](const std::string& before) {
                        return list_->Same(before, root);
                      }) != heldRoots_.end();
    const bool comesBack = !roots_.Insert(key) && !held;
    if (group_) {
      if (!groupHasChildren_) heldRoots_.push_back(*group_);
      std::erase_if(heldRoots_, [&](const std::string& before) {
        return list_->Same(before, root) || !CanComeBackAfter(before, root, options_.list, folder_);
      });
      if ((heldRoots_.empty() && !held) || comesBack) {
        Write();
        list_->Clear();
      }
    }
    if (comesBack)
      throw ListRefusal(PlaceOf(origin) + ": root \"" + Printable(root, codePage_) +
                        "\" comes back after another; --sorted needs each root's codes together");
    group_ = std::string(root);
    groupHasChildren_ = false;
  }

  // Without --sorted the codes go to the list many at a time, which it builds faster: each
  // record's code and label are kept until then. A batch is added on a thread of its own while
  // the next is read.
  void Keep(std::string_view code, std::uint64_t origin, std::optional<std::string_view> label) {
    Batch& batch = batches_[filling_];
    batch.kept.push_back({batch.text.size(), code.size(), origin, label.has_value(), 0, 0});
    batch.text.append(code);
    if (label) {
      batch.kept.back().label = batch.text.size();
      batch.kept.back().labelLength = label->size();
      batch.text.append(*label);
    }
    if (batch.kept.size() == kCodesAtOnce || batch.text.size() >= kKeptBytes) AddKept(true);
  }

  // Adds the batch being filled once the one before is added: aside, on the adder's thread
  // while the next batch is read; else, or where one thread is all a conversion runs or no
  // thread is to be had, on this one.
  void AddKept(bool aside) {
    WaitForAdding();
    Batch& batch = batches_[filling_];
    batch.codes.clear();
    const std::string_view text(batch.text);
    for (const KeptCode& kept : batch.kept)
      batch.codes.push_back({text.substr(kept.code, kept.codeLength), kept.origin,
                             kept.hasLabel ? std::optional<std::string_view>(text.substr(kept.label, kept.labelLength))
                                           : std::nullopt});
    filling_ = 1 - filling_;
    batches_[filling_].kept.clear();
    batches_[filling_].text.clear();
    if (aside && ThreadCount() > 1 && !adder_) adder_.emplace(2);
    if (!aside || !adder_ || adder_->Count() == 1) return list_->AddAll(batch.codes);
    adding_ = [this, &batch](std::size_t) {
      try {
        list_->AddAll(batch.codes);
      } catch (...) {
        addingFailure_ = std::current_exception();
      }
    };
    adder_->Start(adding_);
  }

  void WaitForAdding() {
    if (adder_) adder_->Wait();
    if (addingFailure_) std::rethrow_exception(std::exchange(addingFailure_, nullptr));
  }

  // Refuses what the form refuses of the nodes read since the last write.
  void CheckGroup() {
    if (RowOf(options_.form).writesOutlineText) CheckOutlineLines();
    if (RowOf(options_.form).needsUtf8) CheckDecoding();
    // A code's record that may not read back is looked for before any record is written.
    if (options_.form == OutputForm::Codes && MayNotReadBack()) {
      DiscardingSink discard;
      const std::unique_ptr<NodeForm> check = makeForm_(discard);
      NodeFeed checking(*check, options_.maxDepth);
      Feed(checking, {}, 0);
      RefusingWhatTheFormRefuses(0, [&] { checking.End(); });
    }
  }

  // Writes the tree of the nodes read since the last write. A form other than --codes is made
  // once and given every group's nodes in turn.
  void Write() {
    CheckGroup();
    if (!feed_) {
      form_ = makeForm_(out_);
      feed_.emplace(*form_, options_.maxDepth);
    }
    // Every node of the tree was checked for what its form refuses, so writing it raises nothing.
    Feed(*feed_, writing_, fed_);
    fed_ += list_->Count();
  }

  // Gives every node of the tree to feed, which numbers them on from first, in tree order.
  void Feed(NodeFeed& feed, const WriteProgress& progress, std::uint64_t first) {
    const std::size_t count = list_->Count();
    std::uint64_t visited = 0;
    RefusingWhatTheFormRefuses(first, [&] {
      list_->VisitTexts([&](std::uint32_t, std::size_t depth, bool, std::string_view segment,
                            std::optional<std::string_view> label) {
        if (progress && visited % (1u << 16) == 0) progress(visited, count);
        ++visited;
        feed.Add(depth, segment, label);
      });
    });
  }

  // Runs feeding, in which the tree's nodes are numbered on from first, refusing, where the codes
  // form refuses a node, the first line in the input that made such a node, or gave its label.
  template <class Feeding>
  void RefusingWhatTheFormRefuses(std::uint64_t first, Feeding&& feeding) {
    try {
      feeding();
    } catch (const UnspellableNode& refused) {
      const Unspellable unspellable = FirstUnspellable(*list_, refused, first, makeForm_, options_.maxDepth);
      throw ListRefusal(PlaceOf(unspellable.origin) + ": " + unspellable.why);
    }
  }

  std::optional<std::string_view> LabelOf(std::uint32_t node) const {
    return list_->HasLabel(node) ? std::optional<std::string_view>(list_->Label(node)) : std::nullopt;
  }

  std::string PlaceOf(std::uint64_t origin) const {
    const auto file = static_cast<std::size_t>(origin >> kFileShift);
    return files_[file] + ":" + std::to_string(origin & ((std::uint64_t{1} << kFileShift) - 1));
  }

  // Refuses a node's segment, or label, at the line of the code that gave it.
  [[noreturn]] void Refuse(std::uint64_t origin, std::string_view what, std::string_view text, std::string_view where) const {
    throw ListRefusal(PlaceOf(origin) + ": " + std::string(what) + " \"" + Printable(text, codePage_) +
                      "\" cannot stand in " + std::string(where));
  }

  // Refuses, before anything is written, the first node whose segment or label would load as
  // another level, as more than one line or as another label, or would end the reading.
  void CheckOutlineLines() const {
    // The nodes are checked a share at a time on several threads.
    constexpr std::size_t kShare = std::size_t{1} << 16;
    const std::size_t count = list_->Count();
    std::atomic<bool> fits = true;
    std::atomic<std::size_t> next = 0;
    detail::WorkerPool(detail::WorkersFor((count + kShare - 1) / kShare)).Run([&](std::size_t) {
      for (std::size_t from; fits && (from = next.fetch_add(kShare)) < count;)
        for (std::size_t node = from; fits && node < std::min(count, from + kShare); ++node)
          if (!FitsOutline(static_cast<std::uint32_t>(node))) fits = false;
    });
    if (fits) return;
    // Some node does not: the first line that gave one is refused, naming the forms that do.
    FirstRefusal refusal;
    list_->Visit([&](std::uint32_t node, std::size_t, bool) {
      if (!SegmentFitsOutline(node)) refusal.Offer(list_->Origin(node), node);
      if (!LabelFitsOutline(node)) refusal.Offer(list_->LabelOrigin(node), node, true);
    });
    const FirstRefusal::Found& first = *refusal.First();
    const std::string where = "an outline line" + std::string(kFormsThatCarryIt);
    if (first.ofLabel) Refuse(first.origin, "label", list_->Label(first.node), where);
    const std::string_view segment = list_->Segment(first.node);
    Refuse(first.origin, "segment", segment,
           FitsOutlineLine(segment) ? "an outline line with labels" + std::string(kFormsThatCarryIt) : where);
  }

  bool FitsOutline(std::uint32_t node) const { return SegmentFitsOutline(node) && LabelFitsOutline(node); }

  // Written with labels, a segment's tab would read back as the start of its label, and the tab
  // after an empty segment as a level.
  bool SegmentFitsOutline(std::uint32_t node) const {
    const std::string_view segment = list_->Segment(node);
    if (!FitsOutlineLine(segment)) return false;
    return !options_.labels || (segment.find('\t') == std::string_view::npos && !(segment.empty() && list_->HasLabel(node)));
  }

  // A label's line end would end its line; a NUL, the reading of the outline.
  bool LabelFitsOutline(std::uint32_t node) const {
    return list_->Label(node).find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
  }

  // Refuses, before the tree's nodes are written, the first line that gave a node whose text or
  // label does not decode in the locale's encoding, as the default reading refuses it.
  void CheckDecoding() const {
    Utf8Text utf8;
    FirstRefusal refusal;
    list_->Visit([&](std::uint32_t node, std::size_t depth, bool) {
      if (depth >= options_.maxDepth) return;
      if (!utf8.Decodes(list_->Segment(node))) refusal.Offer(list_->Origin(node), node);
      if (list_->HasLabel(node) && !utf8.Decodes(list_->Label(node))) refusal.Offer(list_->LabelOrigin(node), node, true);
    });
    if (!refusal.First()) return;
    const FirstRefusal::Found& first = *refusal.First();
    const std::string shown = "node \"" + Printable(list_->Segment(first.node), codePage_) + "\"";
    throw ListRefusal(PlaceOf(first.origin) + ": " +
                      (first.ofLabel ? "label \"" + Printable(list_->Label(first.node), codePage_) + "\" of " + shown : shown) +
                      " is " + utf8.Refusal());
  }

  // Whether some record may read back as another: with a label separator, which a code may hold;
  // on lines, where a segment or label ends in CR.
  bool MayNotReadBack() const {
    if (options_.labels) return true;
    // A CSV field that holds a CR is quoted.
    if (options_.nullRecords || options_.csv) return false;
    for (std::uint32_t node = 0; node < list_->Count(); ++node)
      if (list_->Segment(node).ends_with('\r') || list_->Label(node).ends_with('\r')) return true;
    return false;
  }

  const Options& options_;
  ByteSink& out_;
  const FormMaker& makeForm_;
  const WriteProgress& writing_;
  std::unique_ptr<NodeForm> form_;
  std::optional<NodeFeed> feed_;
  std::uint64_t fed_ = 0;  // nodes given to feed_ before the tree's, as it numbers them
  std::unique_ptr<ListTree> list_;
  const CodePage codePage_ = CodePage::Current();
  const CaseFolder folder_;
  std::vector<std::string> files_;  // the names of the files read, by their number in origins
  // With --sorted: the group being read (its root as first spelled), and every root's key.
  std::optional<std::string> group_;
  bool groupHasChildren_ = false;
  std::vector<std::string> heldRoots_;  // roots left without children that can still come back
  WrittenRoots roots_;
  SegmentList segments_;
  CsvFieldReader csvFields_;
  // Without --sorted: the codes read since the list last had some, and their bytes; two
  // batches are held at once, one read and one added.
  static constexpr std::size_t kCodesAtOnce = 32768;
  static constexpr std::size_t kKeptBytes = std::size_t{4} << 20;
  struct KeptCode {
    std::size_t code;
    std::size_t codeLength;
    std::uint64_t origin;
    bool hasLabel;
    std::size_t label;
    std::size_t labelLength;
  };
  struct Batch {
    std::vector<KeptCode> kept;
    std::string text;
    std::vector<ListTree::Code> codes;  // views of text, as the list takes them
  };
  Batch batches_[2];
  // The list takes the conversion's budget but for the reading's buffers and the two batches.
  static constexpr std::size_t kListBudget = kConversionMemoryBudget - kReadingBudget -
      2 * (kKeptBytes + kCodesAtOnce * (sizeof(KeptCode) + sizeof(ListTree::Code)));
  int filling_ = 0;
  // The batch before the one being filled is added on the adder's thread, started at the first
  // batch added aside. Declared after the list, the adder is gone first: a reading that failed
  // may leave a batch being added, which it waits for.
  std::function<void(std::size_t)> adding_;
  std::exception_ptr addingFailure_;
  std::optional<detail::WorkerPool> adder_;
};

}  // namespace

void ConvertListByTree(const Options& options, ByteSink& out, const FormMaker& makeForm, const ReadProgress& reading,
                       const WriteProgress& writing) {
  ListRun run(options, out, makeForm, writing);
  run.Read(reading);
  run.Finish();
}

void ConvertList(const Options& options, ByteSink& out, const FormMaker& makeForm, const ReadProgress& reading,
                 const WriteProgress& writing, const AheadTarget* ahead, std::size_t mostKeptBytes) {
  const TreeConversion byTree = [&](ByteSink& sink) { ConvertListByTree(options, sink, makeForm, reading, writing); };
  if (!ConvertGrouped(options, out, makeForm, reading, byTree, kSortedPartBytes, kGivenFromBytes, ahead,
                      mostKeptBytes))
    byTree(out);
}

}  // namespace pathtree::converter
