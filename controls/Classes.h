#pragma once
// The base types of the stand-in class library: every component is a Qt object, and an event is
// a call that names the component it came from.

#include <QObject>

#include <functional>

// The root of all components.
using TObject = QObject;

// An event handler, called with the component that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;
