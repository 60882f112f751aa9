#pragma once
// The program's one window: the list of path codes, the tree built from them when the button is
// pressed, and a label.

#include "controls/Classes.h"
#include "controls/ComCtrls.h"
#include "controls/Forms.h"
#include "controls/StdCtrls.h"

class TForm1 : public TForm {
  Q_OBJECT

public:
  TListBox* ListBox1 = nullptr;    // Holds the path codes.
  TTreeView* TreeView1 = nullptr;  // Shows the tree built from them.
  TButton* Button1 = nullptr;      // Starts the click sequence.
  TLabel* Label1 = nullptr;        // Shows its caption; nothing reads or changes it.

  // Handler of Button1's click: sorts the list, builds the outline of its codes and loads it
  // into the tree. Exceptions pass on to the application object.
  Q_INVOKABLE void Button1Click(TObject* Sender);

  // Makes the window from its stored layout.
  explicit TForm1(QWidget* parent = nullptr);
};

// The main window, made at start-up; the application object owns it.
extern TForm1* Form1;
