#include "controls/AtSpiEvents.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

namespace {

// What Qt's bridge names its connection and its objects.
const QString kBridgeConnection = QStringLiteral("a11y");
const QString kObjectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// An AT-SPI object reference: the bus name of the program and the object's path.
QVariant Reference(const QDBusConnection& bus, const QString& path) {
  QDBusArgument reference;
  reference.beginStructure();
  reference << bus.baseService() << QDBusObjectPath(path);
  reference.endStructure();
  return QVariant::fromValue(reference);
}

}  // namespace

void SendAtSpiStateChange(QAccessibleInterface* item, const char* state, bool value) {
  if (!item) return;
  QDBusConnection bus(kBridgeConnection);
  if (!bus.isConnected()) return;
  const QString path = kObjectPathPrefix + QString::number(QAccessible::uniqueId(item));
  // The arguments as the bridge sends its own state changes: kind, value, 0, the object, and
  // the program's root object.
  QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                                   QStringLiteral("StateChanged"));
  signal << QString::fromLatin1(state) << (value ? 1 : 0) << 0 << QVariant::fromValue(QDBusVariant(Reference(bus, path)))
         << Reference(bus, kRootPath);
  bus.send(signal);
}
