// Loaded into a Qt Widgets program with LD_PRELOAD, ends the program as soon as its first
// window has been painted and handed to the display, so that the program's run time is its
// start-up time to the first paint. The program itself is not changed.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdlib>

namespace pathtree {

namespace {

class FirstPaint : public QObject {
public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!painted_ && event->type() == QEvent::Paint && receiver->isWidgetType() &&
        static_cast<QWidget*>(receiver)->isWindow()) {
      painted_ = true;
      // Queued, so that it runs once the paint in progress has been flushed to the display.
      QMetaObject::invokeMethod(qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
    }
    return false;
  }

private:
  bool painted_ = false;
};

void InstallProbe() { QCoreApplication::instance()->installEventFilter(new FirstPaint()); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)

}  // namespace pathtree
