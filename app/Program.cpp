/*
 * Sets the application's icon from Qt's resource system and its desktop entry name.
 */
#include "app/Program.h"

#include <QIcon>
#include <QString>

void IdentifyProgram(QGuiApplication& application) {
  application.setWindowIcon(QIcon(QStringLiteral(":/pathtree/pathtree.svg")));
  application.setDesktopFileName(QStringLiteral("pathtree"));
}
