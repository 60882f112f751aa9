#include "converter/Converter.h"

#include "converter/CodeSpelling.h"
#include "converter/Input.h"
#include "converter/Options.h"
#include "converter/Output.h"
#include "converter/Progress.h"
#include "converter/TreeForms.h"
#include "outline/Errors.h"
#include "outline/OutlineBuilder.h"
#include "outline/OutlineLoader.h"
#include "outline/PathCode.h"

#include <cstring>
#include <langinfo.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <unistd.h>

#ifndef PATHTREE_VERSION
#error "PATHTREE_VERSION names the version that --version shows"
#endif

namespace {

constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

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
  return parts.empty() ? std::string("<stdin>") : parts.back().file;
}

class Run {
public:
  Run(const Options& options, int out, int err) : options_(options), out_(out), progress_(err) {}

  void Execute() {
    if (options_.fromOutline) ConvertOutline();
    else ConvertCodes();
    progress_.Clear();
    out_.Flush();
  }

private:
  void ConvertCodes() {
    InputFiles input(options_.files);
    OutlineWriter writer;
    AddCodes(input, writer);
    if (!options_.check && options_.form == OutputForm::Outline) return WriteText(writer, false);
    if (!options_.check && options_.form == OutputForm::OutlineLf) return WriteText(writer, true);
    auto stream = writer.Finish();
    if (options_.check) return;
    TTreeNodes tree;
    try {
      LoadOutline(tree, *stream);
    } catch (const Exception& error) {
      // Segments that would load as another tree are refused above, so this is no input's fault.
      throw InputContentError(error.Message(), kExitFailure);
    }
    stream.reset();
    try {
      WriteTree(tree);
    } catch (const UnspellableNode& error) {
      throw InputContentError(error.what(), kExitBadInput);
    }
  }

  void AddCodes(InputFiles& input, OutlineWriter& writer) {
    SegmentList segments;
    input.ForEachLine(
        // Only a quoted segment can hold a blank, CR or LF, so lines with no quote go as they are.
        [&](std::string_view lines, const std::string&, std::size_t) { return writer.AddLines(lines); },
        [&](std::string_view code, const std::string& file, std::size_t number) {
          if (code.find('"') != std::string_view::npos) CheckSegments(code, segments, file, number);
          writer.Add(code);
        },
        [this](std::size_t done, std::size_t total) { progress_.Update("reading", done, total); });
  }

  void CheckSegments(std::string_view code, SegmentList& segments, const std::string& file, std::size_t number) {
    SplitPathCode(code, segments, codePage_);
    for (std::size_t i = 0; i < segments.Count(); ++i) {
      if (!FitsOutlineLine(segments[i]))
        throw InputContentError(file + ":" + std::to_string(number) + ": segment \"" + Printable(segments[i]) +
                                    "\" cannot stand in an outline line",
                                kExitBadInput);
    }
  }

  void ConvertOutline() {
    InputFiles input(options_.files);
    std::string text;
    const auto parts = input.ReadAll(text, [this](std::size_t done, std::size_t total) {
      progress_.Update("reading", done, total);
    });
    TTreeNodes tree;
    {
      TStringStream stream(std::move(text));
      // Every line before the failing one became exactly one node.
      try {
        LoadOutline(tree, stream);
      } catch (const ETreeViewError& error) {
        throw InputContentError(PlaceOf(parts, tree.Count() + 1) + ": " + error.Message(), kExitBadInput);
      } catch (const EOutOfResources& error) {
        throw InputContentError(PlaceOf(parts, tree.Count() + 1) + ": " + error.Message(), kExitFailure);
      }
    }
    if (options_.check) return;
    try {
      WriteTree(tree);
    } catch (const UnspellableNode& error) {
      throw InputContentError(PlaceOf(parts, error.Node() + 1) + ": " + error.what(), kExitBadInput);
    }
  }

  void WriteTree(const TTreeNodes& tree) {
    const WriteProgress progress = [this](std::size_t done, std::size_t total) {
      progress_.Update("writing", done, total);
    };
    switch (options_.form) {
      case OutputForm::Outline: return WriteOutline(tree, "\r\n", out_, progress);
      case OutputForm::OutlineLf: return WriteOutline(tree, "\n", out_, progress);
      case OutputForm::Tree: return WriteDrawing(tree, Utf8Locale() ? kUtf8Glyphs : kAsciiGlyphs, out_, progress);
      case OutputForm::Codes: return WriteCodes(tree, codePage_, out_, progress);
    }
  }

  // Writes the builder's text as it gives it, in slices, so that progress can follow; with lf,
  // every CR LF becomes LF (segments hold no CR or LF, so every CR of the text ends a line).
  void WriteText(OutlineWriter& writer, bool lf) {
    const std::size_t total = writer.Size();
    std::size_t done = 0;
    std::string converted;
    writer.FinishInPieces([&](std::string_view piece) {
      for (std::size_t at = 0; at < piece.size(); at += kSliceBytes) {
        progress_.Update("writing", done, total);
        const std::string_view slice = piece.substr(at, kSliceBytes);
        done += slice.size();
        if (!lf) {
          out_.Write(slice);
          continue;
        }
        converted.clear();
        for (const char c : slice)
          if (c != '\r') converted.push_back(c);
        out_.Write(converted);
      }
    });
  }

  static bool Utf8Locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

  const Options& options_;
  FdSink out_;
  Progress progress_;
  const CodePage codePage_ = CodePage::Current();
};

void Say(int fd, const std::string& text) {
  FdSink err(fd);
  try {
    err.Write(text);
    err.Flush();
  } catch (const WriteError&) {
    // Nowhere left to tell of it; the exit status still does.
  }
}

int RunOptions(const Options& options, int out, int err) {
  if (options.help || options.version) {
    FdSink sink(out);
    sink.Write(options.help ? std::string(kHelpText) : std::string("pathtree-outline ") + PATHTREE_VERSION + "\n");
    sink.Flush();
    return kExitSuccess;
  }
  Run(options, out, err).Execute();
  return kExitSuccess;
}

}  // namespace

int RunConverter(const std::vector<std::string>& arguments, int out, int err) {
  const std::string prefix = "pathtree-outline: ";
  try {
    return RunOptions(ParseOptions(arguments), out, err);
  } catch (const UsageError& error) {
    Say(err, prefix + error.what() + "\n" + kUsageLine + "Try 'pathtree-outline --help' for more information.\n");
  } catch (const InputContentError& error) {
    Say(err, error.what() + std::string("\n"));
    return error.Status();
  } catch (const InputError& error) {
    Say(err, prefix + error.File() + ": " + error.what() + "\n");
  } catch (const WriteError& error) {
    Say(err, prefix + "write error: " + error.what() + "\n");
  } catch (const std::bad_alloc&) {
    Say(err, prefix + "out of memory\n");
  }
  return kExitFailure;
}
