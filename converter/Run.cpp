#include "converter/Run.h"

#include "converter/convert/CheckedCodes.h"
#include "converter/convert/CodesConversion.h"
#include "converter/convert/ListConversion.h"
#include "converter/Failure.h"
#include "converter/forms/FormTable.h"
#include "converter/forms/PartedForm.h"
#include "converter/forms/TreeForms.h"
#include "converter/Hints.h"
#include "converter/out/Output.h"
#include "converter/out/OutputFile.h"
#include "converter/out/Progress.h"
#include "converter/read/Input.h"
#include "converter/read/KeptInput.h"
#include "converter/read/Utf8Text.h"
#include "converter/convert/CodeDepth.h"
#include <pathtree/Errors.h>
#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/SegmentText.h>
#include <pathtree/ThreadCount.h>

#include <cstring>
#include <langinfo.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pathtree::converter {

namespace {

constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

// The file and line of a line counted across all inputs of a text read whole.
std::string PlaceOf(const std::vector<InputFiles::FileLines>& files, std::size_t line) {
  for (const InputFiles::FileLines& file : files) {
    if (line <= file.lines) return file.file + ":" + std::to_string(line);
    line -= file.lines;
  }
  return files.empty() ? DisplayName("-") : files.back().file;
}

bool Utf8Locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// Where the output goes: standard output, or a file that it replaces at the end of a run that
// succeeds, or a device or FIFO written where it is. A checking run writes nothing and replaces
// nothing.
class OutputTarget {
public:
  OutputTarget(const Options& options, int out) : fd_(out) {
    if (options.check || options.output.empty() || options.output == "-") return;
    if (ReplacesAFile(options.output)) fd_ = file_.emplace(options.output).Fd();
    else fd_ = inPlace_.emplace(options.output).Fd();
  }
  int Fd() const noexcept { return fd_; }
  void Commit() {
    if (file_) file_->Commit();
    if (inPlace_) inPlace_->Commit();
  }

private:
  std::optional<ReplacingFile> file_;
  std::optional<FileInPlace> inPlace_;
  int fd_;
};

// A check takes every step of the run that writes, into a sink that keeps nothing, so that it
// refuses exactly what that run refuses.
class Run {
public:
  Run(const Plan& plan, const Options& options, int out, int err)
      : plan_(plan), options_(options), target_(options, out), fdOut_(target_.Fd()),
        out_(options.check ? static_cast<ByteSink&>(discard_) : fdOut_), progress_(err, target_.Fd()),
        formSetting_{options, target_.Fd(), Utf8Locale(), codePage_},
        // --codes with -L past the levels it writes refuses a code deeper than that.
        codes_(plan.form->needsUtf8, plan.form->form == OutputForm::Codes && options.maxDepth > kMostCodeLevels) {}

  void Execute() {
    switch (plan_.way) {
      case Way::Codes: ConvertCodes(); break;
      case Way::Outline: ConvertOutline(); break;
      case Way::List: ConvertListOfCodes(); break;
    }
    progress_.Clear();
    fdOut_.Flush();
    target_.Commit();
  }

private:
  // Every form is written from the outline text as the builder gives it, node by node.
  void ConvertCodes() {
    std::optional<KeptStandardInput> kept;
    Plan plan = plan_;
    if (plan.keepsStandardInput) {
      kept.emplace(plan.mostKeptBytes);
      if (kept->Whole()) PlanParts(plan, kept->Bytes());
    }
    const std::size_t keptBytes = kept ? kept->Bytes() : 0;
    if (plan.partsOf && ConvertInParts(plan, keptBytes)) return;
    // Each byte kept is let go of once the one reading has read it.
    if (kept && kept->Kept()) kept->ReadOnceMore();
    CodesConversion whole(codes_, options_.files, LineEndOf(), keptBytes);
    whole.Read([this](std::size_t done, std::size_t total) { progress_.Update("reading", done, total); });
    WriteOutlines({whole.Text()});
  }

  // Gives false, having written nothing, where the file is to be converted as one. The outline
  // text is written while the later parts are built, where it can be taken back. keptBytes of
  // standard input kept in memory share the parts' budget.
  bool ConvertInParts(const Plan& plan, std::size_t keptBytes) {
    const std::optional<TakeBackMark> mark = AheadMark();
    std::optional<WritingAhead> ahead;
    // Sliced as WriteText slices, so that the sink writes out the same bytes at each step.
    if (mark) ahead.emplace(*mark, fdOut_, [this](std::string_view piece) {
      for (std::size_t at = 0; at < piece.size(); at += kSliceBytes) out_.Write(piece.substr(at, kSliceBytes));
    });
    const std::string path = options_.files.empty() ? std::string("-") : options_.files[0];
    const std::vector<std::unique_ptr<Conversion>> parts = ConvertCodesInParts(
        path, *plan.partsOf, mark ? plan.mostPartsWrittenAhead : plan.mostParts, LineEndOf(), codes_,
        [this](std::size_t done, std::size_t total) { progress_.Update("reading", done, total); },
        ahead ? &*ahead : nullptr, keptBytes);
    if (parts.empty()) return false;
    std::vector<OutlineWriter*> order;
    for (const auto& part : parts) order.push_back(part->Text());
    if (ahead) {
      ahead->Keep();
      order.erase(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(ahead->Written()));
    }
    WriteOutlines(order);
    return true;
  }

  // Where the outline text may be written while later parts are built: a regular file that the
  // run writes, the outline as it is, with threads to build the parts.
  std::optional<TakeBackMark> AheadMark() const {
    if (!plan_.writesOutlineText || options_.check || ThreadCount() < 2) return std::nullopt;
    return TakeBackMark::Of(target_.Fd());
  }

  void ConvertListOfCodes() {
    std::optional<AheadTarget> ahead;
    if (const std::optional<TakeBackMark> mark = AheadMark()) ahead.emplace(AheadTarget{*mark, fdOut_});
    ConvertList(
        options_, out_, [this](ByteSink& out) { return MakeForm(out); },
        [this](std::size_t done, std::size_t total) { progress_.Update("reading", done, total); },
        [this](std::size_t done, std::size_t total) { progress_.Update("writing", done, total); },
        ahead ? &*ahead : nullptr, plan_.mostKeptBytes);
  }

  void ConvertOutline() {
    InputFiles input(options_.files);
    std::string text;
    const auto files = input.ReadAll(
        text, [this](std::size_t done, std::size_t total) { progress_.Update("reading", done, total); },
        kConversionMemoryBudget);
    TTreeNodes tree;
    // The text and the tree share the budget while both are held.
    tree.SetMaxMemory(kConversionMemoryBudget - text.capacity());
    {
      TStringStream stream(std::move(text));
      const std::string_view outline = stream.ReadToEnd();
      // Every line before the failing one became exactly one node.
      try {
        LoadOutline(tree, outline, options_.indent);
      } catch (const ETreeViewError& error) {
        throw InputContentError(PlaceOf(files, tree.Count() + 1) + ": Invalid level (" + std::to_string(error.Level()) +
                                    ") for item \"" + Printable(error.Item(), codePage_) + "\"" +
                                    IndentHint(outline, tree.Count() + 1, options_.indent),
                                kExitBadInput);
      } catch (const EIndentationError& error) {
        throw InputContentError(PlaceOf(files, tree.Count() + 1) + ": " + error.Message() +
                                    IndentHint(outline, tree.Count() + 1, options_.indent),
                                kExitBadInput);
      } catch (const EOutOfResources&) {
        // The text and the tree of the lines before it reached the budget at this line.
        throw InputContentError(PlaceOf(files, tree.Count() + 1) + ": out of memory", kExitFailure);
      }
    }
    try {
      WriteTree(tree);
    } catch (const UnspellableNode& error) {
      throw InputContentError(PlaceOf(files, error.Node() + 1) + ": " + error.what(), kExitBadInput);
    } catch (const UndecodableText& error) {
      throw InputContentError(PlaceOf(files, error.Node() + 1) + ": node \"" +
                                  Printable(tree.Node(static_cast<std::uint32_t>(error.Node())).Text(), codePage_) +
                                  "\" is " + error.what(),
                              kExitBadInput);
    }
  }

  // A loaded tree is checked whole for what its form refuses, before anything is written.
  void WriteTree(const TTreeNodes& tree) {
    const WriteProgress progress = [this](std::size_t done, std::size_t total) {
      progress_.Update("writing", done, total);
    };
    if (plan_.form->refusesNodes || plan_.form->needsUtf8) {
      DiscardingSink discard;
      const std::unique_ptr<NodeForm> check = MakeForm(discard);
      NodeFeed checking(*check, options_.maxDepth);
      FeedTree(tree, checking, {}, options_.labels.has_value());
    }
    const std::unique_ptr<NodeForm> form = MakeForm(out_);
    NodeFeed feed(*form, options_.maxDepth);
    FeedTree(tree, feed, progress, options_.labels.has_value());
  }

  std::unique_ptr<NodeForm> MakeForm(ByteSink& out, const FormPart& part = {}) const {
    return plan_.form->make(out, part, formSetting_);
  }

  LineEnd LineEndOf() const noexcept { return converter::LineEndOf(*plan_.form); }

  // Writes the builders' texts one after another as they give them, in slices, so that progress
  // can follow: the outline text as it is, and every other form node by node.
  void WriteText(const std::vector<OutlineWriter*>& writers) {
    std::unique_ptr<NodeForm> form;
    std::optional<NodeFeed> feed;
    if (!plan_.writesOutlineText) {
      form = MakeForm(out_);
      feed.emplace(*form, options_.maxDepth);
    }
    std::size_t total = 0;
    for (const OutlineWriter* writer : writers) total += writer->Size();
    std::size_t done = 0;
    const auto write = [&](std::string_view piece) {
      for (std::size_t at = 0; at < piece.size(); at += kSliceBytes) {
        progress_.Update("writing", done, total);
        const std::string_view slice = piece.substr(at, kSliceBytes);
        done += slice.size();
        if (feed) feed->AddOutlineText(slice);
        else out_.Write(slice);
      }
    };
    try {
      for (OutlineWriter* writer : writers) writer->FinishInPieces(write);
      if (feed) feed->End();
    } catch (const UnspellableNode& error) {
      throw InputContentError(error.what(), kExitBadInput);
    } catch (const UndecodableText& error) {
      throw InputContentError(std::string("a node is ") + error.what(), kExitBadInput);
    }
  }

  // Writes the builders' texts one after another in the form asked for: every form other than the
  // outline text as it is made on a few threads side by side, where they can be had.
  void WriteOutlines(const std::vector<OutlineWriter*>& writers) {
    if (!plan_.writesOutlineText) {
      const PartFormMaker makeForm = [this](ByteSink& out, const FormPart& part) { return MakeForm(out, part); };
      const OutlineProgress progress = [this](std::size_t done, std::size_t total) {
        progress_.Update("writing", done, total);
      };
      try {
        if (WriteFormInParts(writers, makeForm, options_.maxDepth, plan_.form->joinsBelowTopLevel, out_, progress))
          return;
      } catch (const UnspellableNode& error) {
        throw InputContentError(error.what(), kExitBadInput);
      } catch (const UndecodableText& error) {
        throw InputContentError(std::string("a node is ") + error.what(), kExitBadInput);
      }
    }
    WriteText(writers);
  }

  const Plan& plan_;
  const Options& options_;
  OutputTarget target_;
  FdSink fdOut_;
  DiscardingSink discard_;
  ByteSink& out_;
  Progress progress_;
  const CodePage codePage_ = CodePage::Current();
  const FormSetting formSetting_;
  const CheckedCodes codes_;
};

}  // namespace

void ExecutePlan(const Plan& plan, const Options& options, int out, int err) { Run(plan, options, out, err).Execute(); }

}  // namespace pathtree::converter
