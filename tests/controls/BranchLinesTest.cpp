// The tree's branch lines and expand boxes, rendered under light, dark and high-contrast
// palettes: every pixel drawn in the branch column stands at least 3:1 against the tree's
// background, and there are lines and boxes to be seen at all.
#include "UiTest.h"

#include <pathtree/OutlineLoader.h>
#include <pathtree/StringStream.h>
#include "controls/BranchLinesStyle.h"
#include "controls/ComCtrls.h"

#include <QColor>
#include <QImage>
#include <QPalette>

#include <string>

using namespace pathtree;

namespace {

QPalette PaletteOf(const QColor& base, const QColor& text, const QColor& dark) {
  QPalette palette;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, base);
    palette.setColor(group, QPalette::Window, base);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Dark, dark);
  }
  return palette;
}

}  // namespace

class BranchLinesTest : public QObject {
  Q_OBJECT

private slots:
  void linesStandOutFromTheBackground_data() {
    QTest::addColumn<QPalette>("palette");
    // Base, Text, Dark: as Fusion's light palette has them, as a dark GTK theme gives them
    // (lines of 33,33,33 on 36,36,36), and high-contrast palettes whose Dark is the background.
    QTest::newRow("light") << PaletteOf(Qt::white, Qt::black, QColor(160, 160, 160));
    QTest::newRow("dark") << PaletteOf(QColor(36, 36, 36), QColor(238, 238, 236), QColor(33, 33, 33));
    QTest::newRow("high contrast, black") << PaletteOf(Qt::black, Qt::white, Qt::black);
    QTest::newRow("high contrast, white") << PaletteOf(Qt::white, Qt::black, Qt::white);
  }

  void linesStandOutFromTheBackground() {
    QFETCH(QPalette, palette);
    TTreeView view;
    view.setPalette(palette);
    view.resize(265, 281);
    TStringStream outline{std::string(kWindowOutline)};
    LoadOutline(view.Items(), outline);
    view.expandAll();
    const QImage image = view.grab().toImage();

    // The branch column of the top-level nodes: lines, boxes and signs, nothing else.
    const QRect viewport = view.viewport()->geometry();
    const QColor background = palette.color(QPalette::Base);
    int drawn = 0;
    double lowest = 21;
    for (int y = viewport.top(); y <= viewport.bottom(); ++y) {
      for (int x = viewport.left(); x < viewport.left() + view.indentation(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel == background) continue;
        ++drawn;
        lowest = std::min(lowest, BranchLinesStyle::Contrast(pixel, background));
      }
    }
    // Seventeen rows of dotted lines and three boxes come to far more than a hundred pixels.
    QVERIFY2(drawn > 100, qPrintable(QStringLiteral("only %1 pixels drawn").arg(drawn)));
    QVERIFY2(lowest >= 3.0, qPrintable(QStringLiteral("a line pixel of contrast %1:1").arg(lowest)));
  }

  void contrastIsWcags_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("contrast");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("equal") << QColor(36, 36, 36) << QColor(36, 36, 36) << 1.0;
    QTest::newRow("grey 118 on white") << QColor(118, 118, 118) << QColor(Qt::white) << 4.54;
    QTest::newRow("either way round") << QColor(Qt::white) << QColor(118, 118, 118) << 4.54;
  }

  void contrastIsWcags() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, contrast);
    QVERIFY(std::abs(BranchLinesStyle::Contrast(a, b) - contrast) < 0.01);
  }
};

UI_TEST_MAIN(BranchLinesTest)
#include "BranchLinesTest.moc"
