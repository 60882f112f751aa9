#pragma once
// AT-SPI events that Qt 6.4's bridge does not pass on, sent on the bridge's own connection to
// the accessibility bus, so that they come from the object that assistive technology already
// knows. The bridge turns a QAccessibleStateChangeEvent into an AT-SPI event only for the
// checked, active, enabled and focused states: a node that expands or collapses is silent
// otherwise, though Orca speaks the node again on "object:state-changed:expanded".

#include <QAccessibleInterface>

// Sends "object:state-changed:<state>" with value for item; nothing while the bridge has no
// connection to the accessibility bus (accessibility off, or another platform than AT-SPI).
void SendAtSpiStateChange(QAccessibleInterface* item, const char* state, bool value);
