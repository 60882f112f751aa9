#include "converter/Converter.h"

#include <pathtree/SegmentText.h>
#include "converter/convert/CodeDepth.h"
#include "converter/forms/HtmlForm.h"
#include "converter/read/Input.h"
#include "converter/forms/JsonForm.h"
#include "converter/Hints.h"
#include "converter/convert/ListConversion.h"
#include "converter/Options.h"
#include "converter/out/Output.h"
#include "converter/out/OutputFile.h"
#include "converter/forms/PageLanguage.h"
#include "converter/forms/PartedForm.h"
#include "converter/out/Progress.h"
#include "converter/convert/RefusedLine.h"
#include "converter/forms/TreeForms.h"
#include "converter/read/Utf8Text.h"
#include "outline/CodeLines.h"
#include "outline/WorkerPool.h"
#include <pathtree/Errors.h>
#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/PathCode.h>
#include <pathtree/ThreadCount.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <langinfo.h>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace pathtree::converter {

#ifndef PATHTREE_VERSION
#error "PATHTREE_VERSION names the version that --version shows"
#endif

namespace {

constexpr std::size_t kSliceBytes = std::size_t{1} << 20;
// Lookups of roots that take less time on one thread than starting a few threads would.
constexpr std::size_t kRootsLookedUpAlone = std::size_t{1} << 16;

// Input that cannot become an outline; what() is the whole message, its place first.
class InputContentError : public std::runtime_error {
public:
  InputContentError(const std::string& message, int status) : std::runtime_error(message), status_(status) {}
  int Status() const noexcept { return status_; }

private:
  int status_;
};

// The file and line of a line counted across all inputs of a text read whole.
std::string PlaceOf(const std::vector<InputFiles::Part>& parts, std::size_t line) {
  for (const InputFiles::Part& part : parts) {
    if (line <= part.lines) return part.file + ":" + std::to_string(line);
    line -= part.lines;
  }
  return parts.empty() ? DisplayName("-") : parts.back().file;
}

// The input's name, as a page's title gives it.
std::string InputName(const std::vector<std::string>& files) {
  if (files.empty()) return DisplayName("-");
  std::string name;
  for (const std::string& file : files) name += (name.empty() ? "" : ", ") + DisplayName(file);
  return name;
}

bool WantsColor(ColorWhen when, int out) {
  if (when != ColorWhen::Auto) return when == ColorWhen::Always;
  const char* noColor = std::getenv("NO_COLOR");
  return ::isatty(out) == 1 && (noColor == nullptr || *noColor == '\0');
}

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

class Run {
public:
  Run(const Options& options, int out, int err, const PartsRule& partsRule)
      : options_(options), partsRule_(partsRule), target_(options, out), fdOut_(target_.Fd()),
        out_(options.check ? static_cast<ByteSink&>(discard_) : fdOut_), progress_(err, target_.Fd()) {}

  void Execute() {
    if (options_.ReadsAList() && !options_.fromOutline) ConvertListOfCodes();
    else if (options_.fromOutline) ConvertOutline();
    else ConvertCodes();
    progress_.Clear();
    fdOut_.Flush();
    target_.Commit();
  }

private:
  // A check takes every step of the run that writes, into a sink that keeps nothing, so that it
  // refuses exactly what that run refuses.
  // Every form is written from the outline text as the builder gives it, node by node.
  void ConvertCodes() {
    if (ConvertInParts()) return;
    InputFiles input(options_.files);
    if (CrMayStandInASegment()) input.HandOnLinesWithCrAlone();
    // The reading's own buffers are set aside from the conversion's budget.
    OutlineWriter writer(kConversionMemoryBudget - kReadingBudget, LineEndOf());
    AddCodes(input, writer, [this](std::size_t done, std::size_t total) { progress_.Update("reading", done, total); });
    WriteOutlines({&writer});
  }

  // A large file is converted in parts, built side by side on a few threads, each part with its
  // share of the memory budget, where it can be cut between roots: where no root of one part
  // comes back in another, the outline of the whole is the parts' outlines one after another.
  // Gives false, having written nothing, where the file is to be converted as one: it is small,
  // or not a file, or parts share a root, or a part ran out of its share or met a line longer
  // than a part holds (the whole may not).
  bool ConvertInParts() {
    const std::optional<std::size_t> fileSize = SizeOfSingleFile(options_.files);
    if (!fileSize || *fileSize < partsRule_.fromBytes) return false;
    const std::string& path = options_.files[0];
    const std::size_t size = *fileSize;
    const std::vector<ByteRange> ranges = PartsOf(path, size);
    if (ranges.size() < 2) return false;

    std::vector<std::unique_ptr<OutlineWriter>> writers;
    for (std::size_t i = 0; i < ranges.size(); ++i)
      writers.push_back(std::make_unique<OutlineWriter>(PartBuilderBudget(ranges.size()), LineEndOf()));
    std::vector<BuiltPart> built(ranges.size());
    BuildParts(path, size, ranges, writers, built);
    // What an earlier part found comes first in the input; a part that ran out of its share of
    // the budget or met a longer line than it holds leaves the whole to be converted as one.
    std::size_t linesBefore = 0;
    for (const BuiltPart& part : built) {
      if (part.error) {
        try {
          std::rethrow_exception(part.error);
        } catch (const std::bad_alloc&) {
          return false;
        } catch (const InputOverBudget&) {
          return false;
        } catch (const RefusedLine& refused) {
          throw refused.After(linesBefore);
        }
      }
      linesBefore += part.lines;
    }
    if (AnyRootShared(writers)) return false;
    std::vector<OutlineWriter*> order;
    for (const auto& writer : writers) order.push_back(writer.get());
    WriteOutlines(order);
    return true;
  }

  // The parts of a file of size bytes: one a core, or as partsRule_ says.
  std::vector<ByteRange> PartsOf(const std::string& path, std::size_t size) const {
    return PartsBetweenRoots(path, size, partsRule_.mostParts != 0 ? partsRule_.mostParts : detail::WorkersFor(kMostParts));
  }

  // What building a part came to: its lines, or what it raised.
  struct BuiltPart {
    std::size_t lines = 0;
    std::exception_ptr error;
  };

  // Builds every part into its writer, the parts taken in turn by a few threads and this one,
  // which alone shows the progress: the bytes that all have read.
  void BuildParts(const std::string& path, std::size_t size, const std::vector<ByteRange>& ranges,
                  std::vector<std::unique_ptr<OutlineWriter>>& writers, std::vector<BuiltPart>& built) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> read{0};
    const auto work = [&](bool shows) {
      for (std::size_t part = next++; part < ranges.size(); part = next++) {
        try {
          InputFiles input(path, ranges[part]);
          input.HoldLinesUpTo(kPartLineBytes);
          if (CrMayStandInASegment()) input.HandOnLinesWithCrAlone();
          std::size_t last = 0;
          built[part].lines = AddCodes(input, *writers[part], [&](std::size_t done, std::size_t) {
            read += done - std::exchange(last, done);
            if (shows) progress_.Update("reading", read, size);
          });
        } catch (...) {
          built[part].error = std::current_exception();
        }
      }
    };
    detail::WorkerPool(detail::WorkersFor(ranges.size())).Run([&](std::size_t worker) { work(worker == 0); });
  }

  // Whether a root of one part comes back in another. Each pair of parts is looked at once: on
  // this thread where the parts have few roots, as a thread costs more than the looking then;
  // else in rounds of pairs that share no part, each round's pairs side by side.
  static bool AnyRootShared(std::vector<std::unique_ptr<OutlineWriter>>& writers) {
    std::size_t roots = 0;
    for (const auto& writer : writers) roots += writer->Roots();
    if (roots * writers.size() <= kRootsLookedUpAlone) {
      for (std::size_t a = 0; a < writers.size(); ++a)
        for (std::size_t b = a + 1; b < writers.size(); ++b)
          if (writers[a]->SharesARootWith(*writers[b])) return true;
      return false;
    }
    // Every part meets every other once where each round pairs the first part with another and
    // the rest in a circle that turns by one each round (a part paired with none sits out).
    const std::size_t count = writers.size() + writers.size() % 2;
    std::atomic<bool> shared{false};
    detail::WorkerPool pool(detail::WorkersFor(count / 2));
    for (std::size_t round = 0; round + 1 < count && !shared; ++round) {
      std::vector<std::pair<std::size_t, std::size_t>> pairs;
      const auto circle = [&](std::size_t at) { return 1 + (round + at) % (count - 1); };
      pairs.emplace_back(0, circle(0));
      for (std::size_t at = 1; at < count / 2; ++at) pairs.emplace_back(circle(at), circle(count - 1 - at));
      std::atomic<std::size_t> next{0};
      pool.Run([&](std::size_t) {
        for (std::size_t pair = next++; pair < pairs.size(); pair = next++) {
          const auto [a, b] = pairs[pair];
          if (a < writers.size() && b < writers.size() && writers[a]->SharesARootWith(*writers[b])) shared = true;
        }
      });
    }
    return shared;
  }

  void ConvertListOfCodes() {
    ConvertList(
        options_, out_, [this](ByteSink& out) { return MakeForm(out); },
        [this](std::size_t done, std::size_t total) { progress_.Update("reading", done, total); },
        [this](std::size_t done, std::size_t total) { progress_.Update("writing", done, total); });
  }

  // Adds the codes of the input to writer and gives the number of lines read.
  std::size_t AddCodes(InputFiles& input, OutlineWriter& writer, const ReadProgress& progress) {
    SegmentList segments;
    // The forms in UTF-8 refuse a code that does not decode before they write anything.
    std::optional<Utf8Text> utf8;
    if (InUtf8()) utf8.emplace();
    return input.ForEachLine(
        // A segment can begin with a blank or hold an LF only where it is quoted, and hold a CR
        // only where it is quoted or a CR is the second byte of a character, so the lines with
        // neither go as they are (the input hands on alone those with a CR where it can be one).
        [&](std::string_view lines, const std::string& file, std::size_t number) {
          if (utf8 && !utf8->Decodes(lines)) CheckDecoding(lines, *utf8, file, number);
          if (WritesCodesDeeperThanTheirLimit()) CheckCodeDepth(lines, file, number, codePage_, segments);
          return writer.AddLines(lines);
        },
        [&](std::string_view code, const std::string& file, std::size_t number) {
          if (WritesCodesDeeperThanTheirLimit()) CheckCodeDepth(code, file, number, codePage_, segments);
          if (code.find('"') != std::string_view::npos ||
              (CrMayStandInASegment() && code.find('\r') != std::string_view::npos))
            CheckSegments(code, segments, file, number);
          if (utf8 && !utf8->Decodes(code)) CheckDecoding(code, *utf8, file, number);
          writer.Add(code);
        },
        progress);
  }

  // Whether the form is --codes and -L lets it show more levels than it writes.
  bool WritesCodesDeeperThanTheirLimit() const noexcept {
    return options_.form == OutputForm::Codes && options_.maxDepth > kMostCodeLevels;
  }

  bool InUtf8() const noexcept { return options_.form == OutputForm::Json || options_.form == OutputForm::Html; }

  // Raises the refusal of the first line of lines, numbered from number, that does not decode.
  void CheckDecoding(std::string_view lines, Utf8Text& utf8, const std::string& file, std::size_t number) {
    // Only a CR before an LF ends a line: a code that ends in CR keeps it.
    for (; !lines.empty(); ++number) {
      const CodeLine line = FirstCodeLine(lines);
      if (!utf8.Decodes(line.code))
        throw RefusedLine(file, number, "code \"" + EscapedBytes(line.code) + "\" is " + utf8.Refusal());
      lines.remove_prefix(line.next);
    }
  }

  // In a code page of longer characters, a CR after a lead byte is that character's second byte.
  bool CrMayStandInASegment() const noexcept { return codePage_.CharacterRule() != CodePage::Rule::SingleBytes; }

  void CheckSegments(std::string_view code, SegmentList& segments, const std::string& file, std::size_t number) {
    SplitPathCode(code, segments, codePage_);
    for (std::size_t i = 0; i < segments.Count(); ++i) {
      if (!FitsOutlineLine(segments[i]))
        throw RefusedLine(file, number, "segment \"" + Printable(segments[i], codePage_) + "\" cannot stand in an outline line");
    }
  }

  void ConvertOutline() {
    InputFiles input(options_.files);
    std::string text;
    const auto parts = input.ReadAll(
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
        throw InputContentError(PlaceOf(parts, tree.Count() + 1) + ": Invalid level (" + std::to_string(error.Level()) +
                                    ") for item \"" + Printable(error.Item(), codePage_) + "\"" +
                                    IndentHint(outline, tree.Count() + 1, options_.indent),
                                kExitBadInput);
      } catch (const EIndentationError& error) {
        throw InputContentError(PlaceOf(parts, tree.Count() + 1) + ": " + error.Message() +
                                    IndentHint(outline, tree.Count() + 1, options_.indent),
                                kExitBadInput);
      } catch (const EOutOfResources&) {
        // The text and the tree of the lines before it reached the budget at this line.
        throw InputContentError(PlaceOf(parts, tree.Count() + 1) + ": out of memory", kExitFailure);
      }
    }
    try {
      WriteTree(tree);
    } catch (const UnspellableNode& error) {
      throw InputContentError(PlaceOf(parts, error.Node() + 1) + ": " + error.what(), kExitBadInput);
    } catch (const UndecodableText& error) {
      throw InputContentError(PlaceOf(parts, error.Node() + 1) + ": node \"" +
                                  EscapedBytes(tree.Node(static_cast<std::uint32_t>(error.Node())).Text()) +
                                  "\" is " + error.what(),
                              kExitBadInput);
    }
  }

  // A loaded tree is checked whole for what its form refuses, before anything is written.
  void WriteTree(const TTreeNodes& tree) {
    const WriteProgress progress = [this](std::size_t done, std::size_t total) {
      progress_.Update("writing", done, total);
    };
    if (options_.form == OutputForm::Codes || InUtf8()) {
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
    switch (options_.form) {
      case OutputForm::Outline: return std::make_unique<OutlineForm>(out, "\n");
      case OutputForm::OutlineCrLf: return std::make_unique<OutlineForm>(out, "\r\n");
      case OutputForm::Tree:
        return std::make_unique<DrawingForm>(out, Utf8Locale() ? kUtf8Glyphs : kAsciiGlyphs,
                                             DrawingStyle{WantsColor(options_.color, target_.Fd()), !options_.noReport},
                                             part);
      case OutputForm::Codes: return std::make_unique<CodesForm>(out, codePage_, options_.labels);
      case OutputForm::Json: return std::make_unique<JsonForm>(out, part);
      case OutputForm::Html:
        return std::make_unique<HtmlForm>(out, InputName(options_.files), PageLanguage(), !options_.noReport,
                                          part);
    }
    return nullptr;
  }

  // Whether the form is the outline text as the builders give it.
  bool WritesOutlineText() const noexcept {
    return (options_.form == OutputForm::Outline || options_.form == OutputForm::OutlineCrLf) &&
           options_.maxDepth == Options().maxDepth;
  }

  // The builders write CR LF only where it is asked for; every other form reads LF lines.
  LineEnd LineEndOf() const noexcept { return options_.form == OutputForm::OutlineCrLf ? LineEnd::CrLf : LineEnd::Lf; }

  // Writes the builders' texts one after another as they give them, in slices, so that progress
  // can follow: the outline text as it is, and every other form node by node.
  void WriteText(const std::vector<OutlineWriter*>& writers) {
    const bool text = WritesOutlineText();
    std::unique_ptr<NodeForm> form;
    std::optional<NodeFeed> feed;
    if (!text) {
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
    if (!WritesOutlineText()) {
      const PartFormMaker makeForm = [this](ByteSink& out, const FormPart& part) { return MakeForm(out, part); };
      const OutlineProgress progress = [this](std::size_t done, std::size_t total) {
        progress_.Update("writing", done, total);
      };
      try {
        // A node's path code takes its whole path, which a part below a top-level node lacks.
        const bool joinsBelowTopLevel = options_.form != OutputForm::Codes;
        if (WriteFormInParts(writers, makeForm, options_.maxDepth, joinsBelowTopLevel, out_, progress)) return;
      } catch (const UnspellableNode& error) {
        throw InputContentError(error.what(), kExitBadInput);
      } catch (const UndecodableText& error) {
        throw InputContentError(std::string("a node is ") + error.what(), kExitBadInput);
      }
    }
    WriteText(writers);
  }

  static bool Utf8Locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

  const Options& options_;
  const PartsRule partsRule_;
  OutputTarget target_;
  FdSink fdOut_;
  DiscardingSink discard_;
  ByteSink& out_;
  Progress progress_;
  const CodePage codePage_ = CodePage::Current();
};

// Writes a message straight to the descriptor, taking no memory.
void Say(int fd, std::string_view text) noexcept {
  while (!text.empty()) {
    const ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    // Nowhere left to tell of it; the exit status still does.
    if (wrote <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

constexpr std::string_view kVersionText =
    "pathtree-outline (pathtree) " PATHTREE_VERSION "\n"
    "Copyright (C) 2026 Path tree developers\n"
    "License Expat (MIT): <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

int RunOptions(const Options& options, int out, int err, const PartsRule& partsRule) {
  if (options.help || options.version) {
    FdSink sink(out);
    sink.Write(options.help ? std::string(kHelpText) : std::string(kVersionText));
    sink.Flush();
    return kExitSuccess;
  }
  SetThreadCount(options.threads);
  Run(options, out, err, partsRule).Execute();
  return kExitSuccess;
}

constexpr std::string_view kPrefix = "pathtree-outline: ";

// Tells of the failure that ended a run and gives its exit status. A message that cannot be put
// together for want of memory gives way to the one that needs none.
int ReportFailure(const std::exception_ptr& failure, int err) noexcept {
  try {
    try {
      std::rethrow_exception(failure);
    } catch (const UsageError& error) {
      Say(err, std::string(kPrefix) + error.what() + "\n" + kUsageLine +
                   "Try 'pathtree-outline --help' for more information.\n");
    } catch (const InputContentError& error) {
      Say(err, std::string(kPrefix) + error.what() + "\n");
      return error.Status();
    } catch (const RefusedLine& refused) {
      Say(err, std::string(kPrefix) + refused.Message() + "\n");
      return kExitBadInput;
    } catch (const ListRefusal& refused) {
      Say(err, std::string(kPrefix) + refused.what() + "\n");
      return kExitBadInput;
    } catch (const InputError& error) {
      Say(err, std::string(kPrefix) + error.File() + ": " + error.what() + "\n");
    } catch (const InputOverBudget& error) {
      Say(err, std::string(kPrefix) + error.File() + ":" + std::to_string(error.Line()) + ": " + error.what() + "\n");
    } catch (const WriteError& error) {
      Say(err, std::string(kPrefix) + "write error: " + error.what() + "\n");
    } catch (const OutputFileError& error) {
      Say(err, std::string(kPrefix) + error.File() + ": " + error.what() + "\n");
    }
    return kExitFailure;
  } catch (const std::bad_alloc&) {
  }
  Say(err, "pathtree-outline: out of memory\n");
  return kExitFailure;
}

}  // namespace

int RunConverter(const std::vector<std::string>& arguments, int out, int err, const PartsRule& partsRule) {
  try {
    return RunOptions(ParseOptions(arguments), out, err, partsRule);
  } catch (...) {
    return ReportFailure(std::current_exception(), err);
  }
}

}  // namespace pathtree::converter
