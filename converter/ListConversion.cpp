#include "converter/ListConversion.h"

#include <pathtree/Errors.h>
#include <pathtree/ListTree.h>
#include <pathtree/SegmentText.h>
#include <pathtree/TextCompare.h>
#include "converter/GroupedConversion.h"
#include "converter/Utf8Text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pathtree::converter {

namespace {

// A code's origin holds its file's number above its line's.
constexpr int kFileShift = 40;

class ListRun {
public:
  ListRun(const Options& options, ByteSink& out, const FormMaker& makeForm, const WriteProgress& writing)
      : options_(options), out_(out), makeForm_(makeForm), writing_(writing),
        list_(std::make_unique<ListTree>(options.list)) {}

  void Read(const ReadProgress& progress) {
    InputFiles input(options_.files);
    input.ForEachRecord(
        options_.nullRecords,
        [&](std::string_view record, const std::string& file, std::size_t number) {
          if (files_.empty() || files_.back() != file) files_.push_back(file);
          const std::uint64_t origin = (std::uint64_t{files_.size() - 1} << kFileShift) | number;
          std::optional<std::string_view> label;
          if (options_.labels) {
            if (const std::size_t at = record.find(*options_.labels); at != std::string_view::npos) {
              label = record.substr(at + options_.labels->size());
              record = record.substr(0, at);
            }
          }
          if (!options_.sorted) return list_->Add(record, origin, label);
          list_->Split(record, segments_);
          if (segments_.Empty()) return;
          if (!group_ || !list_->Same(*group_, segments_[0])) StartGroup(segments_[0], origin);
          try {
            list_->AddSegments(segments_, origin, label);
          } catch (const EBranchComesBack& back) {
            throw ListRefusal(PlaceOf(back.Origin()) + ": branch \"" + Printable(back.Segment(), codePage_) +
                              "\" comes back after another; --sorted needs each branch's codes together");
          }
        },
        progress);
  }

  // The tree of what was read, or with --sorted of the last group, in the chosen form, which
  // then ends.
  void Finish() {
    Write();
    try {
      if (feed_) feed_->End();
    } catch (const UndecodableText& error) {
      RefuseUndecodable(error);
    }
  }

private:
  // With --sorted each root's group is written once the next root begins, and only its root's
  // key is kept, to refuse a root that comes back.
  void StartGroup(std::string_view root, std::uint64_t origin) {
    if (group_) {
      Write();
      list_->Clear();
    }
    std::string key(root);
    if (!options_.list.caseSensitive) folder_.Fold(root, key);
    if (!roots_.insert(key).second)
      throw ListRefusal(PlaceOf(origin) + ": root \"" + Printable(root, codePage_) +
                        "\" comes back after another; --sorted needs each root's codes together");
    group_ = std::string(root);
  }

  // Writes the tree of the nodes read since the last write. A form other than --codes is made
  // once and given every group's nodes in turn.
  void Write() {
    TTreeNodes tree;
    const bool outline = options_.form == OutputForm::Outline || options_.form == OutputForm::OutlineCrLf;
    // The outline carries a label after a tab, which --from-outline reads back as the node's text.
    const std::vector<std::uint32_t> sources = list_->Fill(tree, Labelled(outline ? "\t" : "  "));
    if (options_.form == OutputForm::Codes) return WriteCodes(tree, sources, writing_);
    if (outline) CheckOutlineLines(tree, sources);
    if (!feed_) {
      form_ = makeForm_(out_);
      feed_.emplace(*form_, options_.maxDepth);
    }
    const auto count = static_cast<std::uint32_t>(tree.Count());
    try {
      for (std::uint32_t id = 0; id < count; ++id) {
        if (writing_ && id % (1u << 16) == 0) writing_(id, count);
        feed_->Add(static_cast<std::size_t>(tree.Node(id).Level()), tree.Node(id).Text());
      }
    } catch (const UndecodableText& error) {
      // The form is one node behind the feed: the node is this tree's, or the one fed last.
      if (error.Node() < fed_) RefuseUndecodable(error);
      const std::uint32_t node = sources[static_cast<std::size_t>(error.Node() - fed_)];
      throw ListRefusal(PlaceOf(list_->Origin(node)) + ": node \"" + EscapedBytes(list_->Segment(node)) + "\" is " +
                        error.what());
    }
    fed_ += count;
    if (count > 0) {
      lastFed_.origin = list_->Origin(sources.back());
      lastFed_.segment.assign(list_->Segment(sources.back()));
    }
  }

  [[noreturn]] void RefuseUndecodable(const UndecodableText& error) const {
    throw ListRefusal(PlaceOf(lastFed_.origin) + ": node \"" + EscapedBytes(lastFed_.segment) + "\" is " + error.what());
  }

  std::optional<std::string_view> Labelled(std::string_view between) const {
    return options_.labels ? std::optional<std::string_view>(between) : std::nullopt;
  }

  std::string PlaceOf(std::uint64_t origin) const {
    const auto file = static_cast<std::size_t>(origin >> kFileShift);
    return files_[file] + ":" + std::to_string(origin & ((std::uint64_t{1} << kFileShift) - 1));
  }

  [[noreturn]] void Refuse(std::uint32_t node, std::string_view what, std::string_view text, std::string_view where) const {
    throw ListRefusal(PlaceOf(list_->Origin(node)) + ": " + std::string(what) + " \"" + Printable(text, codePage_) +
                      "\" cannot stand in " + std::string(where));
  }

  // Refuses, before anything is written, the first node whose segment or label would load as
  // another level or as more than one line.
  void CheckOutlineLines(const TTreeNodes& tree, const std::vector<std::uint32_t>& sources) const {
    // Unlabelled, each node's text in tree is its segment, which tree holds in the order read here.
    if (!options_.labels) {
      for (std::uint32_t id = 0; id < tree.Count(); ++id)
        if (!FitsOutlineLine(tree.Node(id).Text())) Refuse(sources[id], "segment", tree.Node(id).Text(), "an outline line");
      return;
    }
    for (std::uint32_t id = 0; id < tree.Count(); ++id) {
      const std::uint32_t node = sources[id];
      if (!FitsOutlineLine(list_->Segment(node))) Refuse(node, "segment", list_->Segment(node), "an outline line");
      if (list_->Label(node).find_first_of("\r\n") != std::string_view::npos)
        Refuse(node, "label", list_->Label(node), "an outline line");
    }
  }

  // Every node's own code, its path's segments joined as the list separates them, with its label
  // after the label separator where it has one; each record ended as the input's were.
  void WriteCodes(const TTreeNodes& tree, const std::vector<std::uint32_t>& sources, const WriteProgress& progress) {
    const char end = options_.nullRecords ? '\0' : '\n';
    const std::string& separator = options_.list.separator;
    std::string code;
    std::vector<std::size_t> ends;  // where the code ends after the node at each level of the path
    std::string record;
    for (std::uint32_t id = 0; id < tree.Count(); ++id) {
      if (progress && id % (1u << 16) == 0) progress(id, tree.Count());
      const TTreeNode node = tree.Node(id);
      const std::uint32_t source = sources[id];
      const auto level = static_cast<std::size_t>(node.Level());
      code.resize(level == 0 ? 0 : ends[level - 1]);
      if (level > 0) code.append(separator.empty() ? "-" : separator);
      if (!SpellSegmentBetween(list_->Segment(source), separator, node.Count() == 0, codePage_, code))
        Refuse(source, "segment", list_->Segment(source), "a path code");
      ends.resize(level);
      ends.push_back(code.size());
      record.assign(code);
      if (options_.labels && list_->HasLabel(source)) record.append(*options_.labels).append(list_->Label(source));
      record.push_back(end);
      out_.Write(record);
    }
  }

  const Options& options_;
  ByteSink& out_;
  const FormMaker& makeForm_;
  const WriteProgress& writing_;
  std::unique_ptr<NodeForm> form_;
  std::optional<NodeFeed> feed_;
  std::uint64_t fed_ = 0;  // nodes given to the feed before this write
  struct {
    std::uint64_t origin = 0;
    std::string segment;
  } lastFed_;  // the node given to the feed last, which the form may not have had yet
  std::unique_ptr<ListTree> list_;
  const CodePage codePage_ = CodePage::Current();
  const CaseFolder folder_;
  std::vector<std::string> files_;  // the names of the files read, by their number in origins
  // With --sorted: the group being read (its root as first spelled), and every root's key.
  std::optional<std::string> group_;
  std::unordered_set<std::string> roots_;
  SegmentList segments_;
};

}  // namespace

void ConvertListByTree(const Options& options, ByteSink& out, const FormMaker& makeForm, const ReadProgress& reading,
                       const WriteProgress& writing) {
  ListRun run(options, out, makeForm, writing);
  run.Read(reading);
  run.Finish();
}

void ConvertList(const Options& options, ByteSink& out, const FormMaker& makeForm, const ReadProgress& reading,
                 const WriteProgress& writing) {
  const TreeConversion byTree = [&](ByteSink& sink) { ConvertListByTree(options, sink, makeForm, reading, writing); };
  if (!ConvertGrouped(options, out, makeForm, reading, byTree)) byTree(out);
}

}  // namespace pathtree::converter
