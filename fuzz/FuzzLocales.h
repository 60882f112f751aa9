#pragma once
// The generated locales that a fuzz target switches between, by a byte of its input. They are
// those that tests/support/make-locales generates; scripts/fuzz-smoke sets LOCPATH.

#include "tests/support/Reference.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace pathtree {

// Stops the program, saying how to make them, unless every one of the locales is there.
inline void RequireLocales(std::span<const char* const> names) {
  for (const char* name : names) {
    if (std::setlocale(LC_ALL, name) != nullptr) continue;
    const char* path = std::getenv("LOCPATH");
    std::fprintf(stderr, "locale %s not found under LOCPATH=%s; generate it with tests/support/make-locales DIR\n",
                 name, path ? path : "(unset)");
    std::exit(1);
  }
}

// Switches to the locale that the byte picks among names, where it is not in force already.
inline void SwitchToLocale(std::span<const char* const> names, unsigned char pick) {
  static const char* current = nullptr;
  const char* const name = names[pick % names.size()];
  if (name == current) return;
  reference::Check(std::setlocale(LC_ALL, name) != nullptr, "the locale is there");
  current = name;
}

}  // namespace pathtree
