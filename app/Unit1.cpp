#include "app/Unit1.h"

#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/StringStream.h>
#include "controls/LocaleText.h"
#include "ui_Unit1.h"

#include <QListWidgetItem>

#include <memory>
#include <string>
#include <vector>

using pathtree::BuildOutline;
using pathtree::LoadOutline;
using pathtree::TStringStream;

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : TForm(parent) {
  Ui::Form1 layout;
  layout.setupUi(this);
  ListBox1 = layout.ListBox1;
  TreeView1 = layout.TreeView1;
  Button1 = layout.Button1;
  Label1 = layout.Label1;
  BindEvents();
}

void TForm1::Button1Click(TObject* /*Sender*/) {
  ListBox1->setSorted(true);
  const int count = ListBox1->count();
  std::vector<std::string> codes;
  codes.reserve(static_cast<std::size_t>(count));
  // The library reads the codes in the locale's encoding.
  for (int index = 0; index < count; ++index) codes.push_back(ToLocaleBytes(ListBox1->item(index)->text()));
  // The stream is released on every way out, a failed load included.
  const std::unique_ptr<TStringStream> outline = BuildOutline(codes);
  LoadOutline(TreeView1->Items(), *outline);
}
