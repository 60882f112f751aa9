// The item model over the tree's nodes, checked by Qt's QAbstractItemModelTester through loads,
// failed loads and edits, and against the tree itself: one reset per suspension of drawing,
// edits reaching the nodes and the nodes' changes reaching the view, and node numbers surviving
// the trip through an index's internal id.
#include "UiTest.h"

#include <pathtree/Errors.h>
#include <pathtree/OutlineBuilder.h>
#include <pathtree/OutlineLoader.h>
#include <pathtree/StringStream.h>
#include <pathtree/TreeNodes.h>
#include "controls/Application.h"
#include "controls/LocaleText.h"
#include "controls/TreeNodesModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <cstdint>
#include <string>
#include <vector>

using namespace pathtree;

namespace {

std::string WindowOutline() {
  return BuildOutline(kWindowCodes)->DataString();
}

// Loads text into tree; gives the message of the ETreeViewError it raised, or "" when none.
QString Load(TTreeNodes& tree, const std::string& text) {
  TStringStream source(text);
  try {
    LoadOutline(tree, source);
  } catch (const ETreeViewError& error) {
    return QString::fromStdString(error.Message());
  }
  return {};
}

}  // namespace

class TreeNodesModelTest : public QObject {
  Q_OBJECT

private slots:
  void everyLoadIsOneResetAndShowsTheNodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("error");
    QTest::newRow("the window's outline") << QString::fromStdString(WindowOutline()) << QString::fromLatin1(kWindowTree) << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("deep, then back to the top") << "A\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\nE\r\n"
                                                << "A(B(C(D))) E" << "";
    QTest::newRow("empty texts") << "A\r\n\tB\r\n\r\n\tC\r\n\t\r\n" << "A(B) ''(C '')" << "";
    QTest::newRow("failed load keeps the lines before") << "A\r\n\tB\r\n\t\t\tC\r\nD\r\n" << "A(B)"
                                                        << "Invalid level (3) for item \"C\"";
  }

  void everyLoadIsOneResetAndShowsTheNodes() {
    QFETCH(QString, text);
    QFETCH(QString, tree);
    QFETCH(QString, error);
    TTreeNodes nodes;
    TreeNodesModel model(nodes);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Something to replace, so that the load has to drop former rows.
    QCOMPARE(Load(nodes, "X\r\n\tY\r\n"), QString());
    QCOMPARE(Describe(model), QStringLiteral("X(Y)"));

    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QCOMPARE(Load(nodes, text.toStdString()), error);
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(Describe(model), tree);
  }

  void aSuspensionAroundSeveralLoadsIsOneReset() {
    TTreeNodes nodes;
    TreeNodesModel model(nodes);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    nodes.BeginUpdate();
    Load(nodes, WindowOutline());
    Load(nodes, "A\r\n\tB\r\n");
    QCOMPARE(reset.count(), 0);
    nodes.EndUpdate();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(Describe(model), QStringLiteral("A(B)"));
  }

  void editsReachTheNodesAndTheNodesChangesReachTheView() {
    TTreeNodes nodes;
    TreeNodesModel model(nodes);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Load(nodes, WindowOutline());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // An edit in place, through the model, as the view's editor makes it.
    const QModelIndex oneTwo = model.index(1, 0, model.index(0, 0));
    QVERIFY(model.setData(oneTwo, QStringLiteral("twelve")));
    QCOMPARE(TextOf(nodes.TopItem(0).Item(1)), QStringLiteral("twelve"));
    QCOMPARE(oneTwo.data().toString(), QStringLiteral("twelve"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), oneTwo);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), oneTwo);

    // A change made on the nodes directly, which the model only hears of.
    const TTreeNode three = nodes.TopItem(2);
    nodes.SetText(three, "third");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).value<QModelIndex>(), model.index(2, 0));
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("third"));

    // Only the edit role edits; the structure never changed, so nothing was reset.
    QVERIFY(!model.setData(oneTwo, QStringLiteral("no"), Qt::DisplayRole));
    QCOMPARE(TextOf(nodes.TopItem(0).Item(1)), QStringLiteral("twelve"));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(Describe(model), QStringLiteral("1(1 twelve(1 2(1 2 3)) 3(1 2(1 2))) 2 third(1 2)"));
  }

  // The nodes hold the library's bytes, in the encoding of the locale's LC_CTYPE; the view shows
  // and edits Unicode. zh_CN.GBK is generated for the test.
  void textsAreTheLocalesBytes_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("GBK") << QByteArray("zh_CN.GBK") << QByteArray("\xD6\xD0-x") << QStringLiteral("中-x");
    QTest::newRow("GBK, ASCII") << QByteArray("zh_CN.GBK") << QByteArray("1-2") << QStringLiteral("1-2");
    QTest::newRow("UTF-8") << QByteArray("C.UTF-8") << QByteArray("\xE4\xB8\xAD-x") << QStringLiteral("中-x");
    // The C locale's ASCII holds no such character; UTF-8 stands in for it.
    QTest::newRow("C") << QByteArray("C") << QByteArray("\xE4\xB8\xAD-x") << QStringLiteral("中-x");
  }

  void textsAreTheLocalesBytes() {
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const LocaleSwitch inForce(locale.constData());
    QVERIFY2(inForce.Active(), "the locale is missing; the test's fixture generates it");
    const std::string nodeText(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    TTreeNodes nodes;
    TreeNodesModel model(nodes);
    Load(nodes, nodeText + "\r\n");
    // Shown as the text it is in this locale.
    const QModelIndex index = model.index(0, 0);
    QCOMPARE(index.data().toString(), text);
    QCOMPARE(index.data(Qt::EditRole).toString(), text);
    // Edited in place to the same text, it is the same bytes again.
    QVERIFY(model.setData(index, QStringLiteral("x")));
    QVERIFY(model.setData(index, text));
    QCOMPARE(nodes.TopItem(0).Text(), nodeText);
    // The error box reads the library's messages the same way.
    try {
      throw Exception("item \"" + nodeText + "\"");
    } catch (...) {
      QCOMPARE(CurrentExceptionMessage(), "item \"" + text + "\"");
    }
  }

  void textsTheEncodingCannotCarry() {
    const LocaleSwitch inForce("zh_CN.GBK");
    QVERIFY2(inForce.Active(), "the locale is missing; the test's fixture generates it");
    // GBK has no emoji: it becomes '?'. A byte that starts no character shows as U+FFFD.
    QCOMPARE(ToLocaleBytes(QStringLiteral("\U0001F600-\u6587")), std::string("?-\xCE\xC4"));
    QCOMPARE(FromLocaleBytes("\xFF-\xCE\xC4"), QStringLiteral("\uFFFD-\u6587"));
    // A lead byte cut off at the end of the text, too.
    QCOMPARE(FromLocaleBytes("x\xCE"), QStringLiteral("x\uFFFD"));
  }

  void indexesAndNodesMapBothWays() {
    TTreeNodes nodes;
    TreeNodesModel model(nodes);
    Load(nodes, WindowOutline());
    for (std::uint32_t id = 0; id < nodes.Count(); ++id) {
      const TTreeNode node = nodes.Node(id);
      const QModelIndex index = model.IndexOf(node);
      QVERIFY(index.isValid());
      QCOMPARE(model.NodeAt(index), node);
      QCOMPARE(index, model.index(node.Index(), 0, model.IndexOf(node.Parent())));
    }
    QCOMPARE(model.NodeAt(QModelIndex()), TTreeNode());
    QStandardItemModel other(1, 1);
    QCOMPARE(model.NodeAt(other.index(0, 0)), TTreeNode());
  }

  void internalIdsAreReversibleAndNeverZero_data() {
    QTest::addColumn<quint32>("nodeId");
    for (const quint32 id : {0u, 1u, 2u, 17u, 1000000u, 0x7FFFFFFFu, 0xFFFFFFFEu})
      QTest::newRow(qPrintable(QString::number(id))) << id;
  }

  void internalIdsAreReversibleAndNeverZero() {
    QFETCH(quint32, nodeId);
    const quintptr internalId = TreeNodesModel::InternalIdOf(nodeId);
    QVERIFY(internalId != 0);
    QCOMPARE(TreeNodesModel::NodeIdOf(internalId), nodeId);
  }
};

UI_TEST_MAIN(TreeNodesModelTest)

#include "TreeNodesModelTest.moc"
