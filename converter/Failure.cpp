#include "converter/Failure.h"

#include "converter/convert/ListConversion.h"
#include "converter/convert/RefusedLine.h"
#include "converter/Options.h"
#include "converter/out/Output.h"
#include "converter/out/OutputFile.h"
#include "converter/read/Input.h"

#include <cerrno>
#include <new>
#include <string>
#include <string_view>
#include <unistd.h>

namespace pathtree::converter {

namespace {

constexpr std::string_view kPrefix = "pathtree-outline: ";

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

// Tells of the failure; may raise std::bad_alloc while it puts the message together.
int Tell(const std::exception_ptr& failure, int err) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    throw;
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
  } catch (const std::exception& error) {
    // A failure that no step raises on purpose (a thread, a lock or a library refusing) still
    // ends the run with what it says, never with an abort.
    Say(err, std::string(kPrefix) + error.what() + "\n");
  } catch (...) {
    Say(err, std::string(kPrefix) + "unexpected failure\n");
  }
  return kExitFailure;
}

}  // namespace

int ReportFailure(const std::exception_ptr& failure, int err) noexcept {
  try {
    return Tell(failure, err);
  } catch (...) {
    // Only the want of memory to put the message together comes this far.
  }
  Say(err, "pathtree-outline: out of memory\n");
  return kExitFailure;
}

}  // namespace pathtree::converter
