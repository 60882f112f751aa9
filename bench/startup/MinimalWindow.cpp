// The least a Qt Widgets program does to show one window: Qt's "Hello world", a label as the
// window, or with the argument "empty" a window with nothing in it, which spares even the
// loading of fonts. The yardsticks for the program's start-up time.
#include <QApplication>
#include <QLabel>
#include <QString>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const bool empty = argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("empty");
  QWidget emptyWindow;
  QLabel hello(QStringLiteral("Hello"));
  QWidget& window = empty ? emptyWindow : hello;
  window.setWindowTitle(QStringLiteral("Minimal"));
  window.resize(870, 640);
  window.show();
  return application.exec();
}
