#pragma once
// Which interface assistive technology gets for the library's own controls: a form is a frame
// named by its caption, and a tree view is read node by node (TreeViewAccessible). The other
// controls keep Qt's own interfaces, which read well.

#include <QAccessibleInterface>
#include <QObject>
#include <QString>

// The factory for QAccessible::installFactory: an interface for an object of the named class,
// or null to leave the object to Qt's own factories.
QAccessibleInterface* AccessibleInterfaceFor(const QString& className, QObject* object);
