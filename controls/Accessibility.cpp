#include "controls/Accessibility.h"

#include "controls/ComCtrls.h"
#include "controls/Forms.h"
#include "controls/TreeViewAccessible.h"

#include <QAccessibleWidget>

QAccessibleInterface* AccessibleInterfaceFor(const QString& className, QObject* object) {
  // Qt asks by each class name from the most derived one up, so a form of class TForm1 comes
  // here as "TForm1" first and then as "TForm".
  try {
    if (className == QLatin1String("TTreeView")) {
      if (auto* view = qobject_cast<TTreeView*>(object)) return new TreeViewAccessible(view);
    } else if (className == QLatin1String("TForm")) {
      // A plain widget would be a "filler"; a form is the program's window.
      if (auto* form = qobject_cast<TForm*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
    }
  } catch (...) {
    // Without memory for the interface, the object keeps Qt's own.
  }
  return nullptr;
}
