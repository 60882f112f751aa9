#pragma once
// What desktops know the program by.

#include <QGuiApplication>

// Gives every window of the program its icon, and names the desktop entry through which task
// bars find the same icon.
void IdentifyProgram(QGuiApplication& application);
