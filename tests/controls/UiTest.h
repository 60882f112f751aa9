#pragma once
// What the window's tests share: a main that makes the application object as the program does,
// and a tree model written as text, "A(B(C)) D": a node's children stand in parentheses after
// it, siblings are separated by a blank, and a text that is empty or holds anything but letters
// and digits stands in single quotes.

#include <pathtree/TreeNodes.h>
#include "tests/support/Fixture.h"
#include "controls/Application.h"
#include "controls/LocaleText.h"

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTest>

#include <clocale>
#include <string>

using namespace pathtree;

// The test's main: the user's locale and the application object first, as at start-up.
#define UI_TEST_MAIN(TestClass)                    \
  int main(int argc, char* argv[]) {               \
    std::setlocale(LC_ALL, "");                    \
    TApplication application(argc, argv);          \
    TestClass test;                                \
    return QTest::qExec(&test, argc, argv);        \
  }

inline QString Quoted(const QString& text) {
  for (const QChar c : text)
    if (!c.isLetterOrNumber()) return QLatin1Char('\'') + text + QLatin1Char('\'');
  return text.isEmpty() ? QStringLiteral("''") : text;
}

// The rows under parent and all below them, as the model gives them.
inline QString Describe(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex()) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    QString text = Quoted(index.data().toString());
    if (model.rowCount(index) > 0) text += QLatin1Char('(') + Describe(model, index) + QLatin1Char(')');
    rows << text;
  }
  return rows.join(QLatin1Char(' '));
}

// A node's text as the view shows it.
inline QString TextOf(TTreeNode node) {
  return FromLocaleBytes(node.Text());
}

// Switches the C library's locale while it lives. The tests' generated locales are found through
// LOCPATH, which the test's environment sets.
class LocaleSwitch {
public:
  explicit LocaleSwitch(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleSwitch() { std::setlocale(LC_ALL, previous_.c_str()); }
  LocaleSwitch(const LocaleSwitch&) = delete;
  LocaleSwitch& operator=(const LocaleSwitch&) = delete;

  bool Active() const { return active_; }  // Whether the locale exists and is in force.

private:
  std::string previous_;
  bool active_ = false;
};

