// The main window under the offscreen platform: its state after start-up, the click sequence by
// mouse and keyboard, the tree view's own behaviour, the tab order, resizing, and the error box.
// Controls are found by their object names, as the layout gives them.
#include "UiTest.h"

#include "app/Program.h"
#include "app/Unit1.h"
#include <pathtree/Errors.h>
#include <pathtree/TreeNodes.h>
#include "controls/Application.h"
#include "controls/TreeNodesModel.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <memory>
#include <new>
#include <string_view>
#include <stdexcept>
#include <vector>

using namespace pathtree;

namespace {

// The list as the layout stores it.
const QStringList kStoredItems = [] {
  QStringList items;
  for (const std::string& code : kWindowCodes) items << QString::fromStdString(code);
  return items;
}();

// What the test saw of one modal box before it pressed the box's OK button.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons standardButtons;
  qsizetype buttonCount = 0;
  QWidget* owner = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
};

// Watches for modal message boxes while it lives, notes each one and closes it with OK, so
// that a click that shows a box returns to the test.
class BoxCloser : public QObject {
public:
  BoxCloser() {
    connect(&timer_, &QTimer::timeout, this, &BoxCloser::Check);
    timer_.start(5);
  }

  std::vector<SeenBox> seen;

private:
  void Check() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == handled_) return;
    handled_ = box;
    seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                    box->buttons().size(), box->parentWidget(), box->windowModality()});
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
    else box->reject();
  }

  QTimer timer_;
  QPointer<QMessageBox> handled_;
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<TForm1> form_;
  TListBox* list_ = nullptr;
  TTreeView* tree_ = nullptr;
  TButton* button_ = nullptr;
  TLabel* label_ = nullptr;

  QStringList ListItems() const {
    QStringList items;
    for (int row = 0; row < list_->count(); ++row) items << list_->item(row)->text();
    return items;
  }

  // The texts on the way to a node, joined by ">".
  static QString PathOf(const QModelIndex& index) {
    return index.parent().isValid() ? PathOf(index.parent()) + QLatin1Char('>') + index.data().toString()
                                    : index.data().toString();
  }

  // The node at a path such as "1>2", matching texts row by row.
  QModelIndex Find(const QString& path) const {
    QModelIndex at;
    for (const QString& text : path.split(QLatin1Char('>'))) {
      QModelIndex next;
      for (int row = 0; row < tree_->model()->rowCount(at) && !next.isValid(); ++row) {
        const QModelIndex child = tree_->model()->index(row, 0, at);
        if (child.data().toString() == text) next = child;
      }
      if (!next.isValid()) return {};
      at = next;
    }
    return at;
  }

  void CollectExpanded(const QModelIndex& parent, QStringList& paths) const {
    for (int row = 0; row < tree_->model()->rowCount(parent); ++row) {
      const QModelIndex index = tree_->model()->index(row, 0, parent);
      if (tree_->isExpanded(index)) paths << PathOf(index);
      CollectExpanded(index, paths);
    }
  }

  QStringList Expanded() const {
    QStringList paths;
    CollectExpanded(QModelIndex(), paths);
    return paths;
  }

  void ClickNode(const QString& path) {
    const QModelIndex index = Find(path);
    QVERIFY2(index.isValid(), qPrintable(path));
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, tree_->visualRect(index).center());
  }

  // The tree of the fixed list as a load leaves it: all collapsed, nothing selected.
  void VerifyFreshTree() {
    QCOMPARE(tree_->Items().Count(), std::size_t{17});
    QCOMPARE(Describe(*tree_->model()), QString::fromLatin1(kWindowTree));
    QCOMPARE(Expanded(), QStringList());
    QVERIFY(tree_->selectionModel()->selectedIndexes().isEmpty());
  }

  // Sends a key to whatever has the focus.
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }

private slots:
  void init() {
    form_ = std::make_unique<TForm1>();
    list_ = form_->findChild<TListBox*>("ListBox1");
    tree_ = form_->findChild<TTreeView*>("TreeView1");
    button_ = form_->findChild<TButton*>("Button1");
    label_ = form_->findChild<TLabel*>("Label1");
    QVERIFY(list_ && tree_ && button_ && label_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() { form_.reset(); }

  void startUpState() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(form_->frameGeometry(), QRect(192, 119, 870, 640));
    QCOMPARE(form_->backgroundRole(), QPalette::Button);
    QCOMPARE(ListItems(), kStoredItems);
    QVERIFY(!list_->Sorted());
    QVERIFY(list_->selectedItems().isEmpty());
    QCOMPARE(tree_->Items().Count(), std::size_t{0});
    QCOMPARE(tree_->model()->rowCount(), 0);
    QCOMPARE(QApplication::focusWidget(), list_);
    QCOMPARE(label_->text(), QStringLiteral("Label1"));
    QCOMPARE(button_->text(), QStringLiteral("Button1"));
    // The program's own icon, drawn from its SVG.
    QVERIFY(!form_->windowIcon().pixmap(32, 32).isNull());
  }

  void controlsStandWhereTheLayoutPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("ListBox1") << "ListBox1" << QRect(136, 80, 329, 233);
    QTest::newRow("TreeView1") << "TreeView1" << QRect(496, 80, 265, 281);
    QTest::newRow("Button1") << "Button1" << QRect(232, 400, 75, 25);
  }

  void controlsStandWhereTheLayoutPutsThem() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
  }

  void labelIsSizedToItsCaption() {
    QCOMPARE(label_->pos(), QPoint(368, 368));
    // The caption's own size in the font in use, not the layout's 32 x 13, which belongs to
    // the font the layout was made for.
    QCOMPARE(label_->size(), label_->sizeHint());
  }

  void windowAndControlsTakeTheLayoutsFont() {
    for (QWidget* widget : std::vector<QWidget*>{form_.get(), list_, tree_, button_, label_}) {
      QCOMPARE(widget->font().family(), QStringLiteral("MS Sans Serif"));
      QCOMPARE(widget->font().pixelSize(), 11);
      QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("Liberation Sans"));
    }
    // Metrically close to the font the layout was made for: its caption "Label1" was 32 pixels
    // wide and its text 13 high.
    const QFontMetrics metrics(form_->font());
    QVERIFY2(qAbs(metrics.horizontalAdvance(QStringLiteral("Label1")) - 32) <= 1,
             qPrintable(QString::number(metrics.horizontalAdvance(QStringLiteral("Label1")))));
    QVERIFY2(qAbs(metrics.height() - 13) <= 1, qPrintable(QString::number(metrics.height())));
    QCOMPARE(list_->visualItemRect(list_->item(0)).height(), 13);
  }

  void listShowsAScrollBarOnlyWhenItsLinesDoNotFit() {
    QVERIFY(!list_->verticalScrollBar()->isVisible());
    // 233 pixels hold 17 lines of 13 and a border; the eleven fit, thirty do not.
    for (int extra = 0; extra < 19; ++extra) list_->addItem(QStringLiteral("9-%1").arg(extra));
    QTRY_VERIFY(list_->verticalScrollBar()->isVisible());
    QVERIFY(!list_->horizontalScrollBar()->isVisible());
  }

  void nodesStandOneIndentRightOfTheirParentWithNoHeaderAbove() {
    QTest::mouseClick(button_, Qt::LeftButton);
    tree_->expand(Find("1"));
    const QRect top = tree_->visualRect(Find("1"));
    const QRect child = tree_->visualRect(Find("1>1"));
    // Top-level nodes have lines and a button too, so they stand one indent in.
    QCOMPARE(top.left(), 19);
    QCOMPARE(child.left() - top.left(), 19);
    QCOMPARE(top.top(), 0);
    QCOMPARE(tree_->viewport()->geometry().top(), tree_->frameWidth());
  }

  void firstPressByMouse() {
    QSignalSpy resets(tree_->model(), &QAbstractItemModel::modelReset);
    QTest::mouseClick(button_, Qt::LeftButton);
    VerifyFreshTree();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(tree_->Items().UpdateCount(), 0);
    QVERIFY(list_->Sorted());
    QCOMPARE(ListItems(), kStoredItems);
  }

  void pressByKeyboard() {
    QSignalSpy resets(tree_->model(), &QAbstractItemModel::modelReset);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button_);
    Key(Qt::Key_Return);
    VerifyFreshTree();
    QCOMPARE(resets.count(), 1);
    Key(Qt::Key_Enter);
    QCOMPARE(resets.count(), 2);
    tree_->expand(Find("1"));
    Key(Qt::Key_Space);
    QCOMPARE(resets.count(), 3);
    VerifyFreshTree();
  }

  void secondPressGivesTheSameTreeAgain() {
    QTest::mouseClick(button_, Qt::LeftButton);
    ClickNode("1");
    QTRY_COMPARE(Expanded(), QStringList{"1"});
    ClickNode("1>2");
    QTRY_COMPARE(Expanded(), (QStringList{"1", "1>2"}));
    // Edit the selected node in place: F2 opens the editor, Return commits.
    Key(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, "edited");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(Describe(*tree_->model()), QStringLiteral("1(1 edited(1 2(1 2 3)) 3(1 2(1 2))) 2 3(1 2)"));
    QCOMPARE(TextOf(tree_->Items().TopItem(0).Item(1)), QStringLiteral("edited"));
    QVERIFY(!tree_->selectionModel()->selectedIndexes().isEmpty());

    QTest::mouseClick(button_, Qt::LeftButton);
    VerifyFreshTree();
    QCOMPARE(ListItems(), kStoredItems);
  }

  void selectingExpandsAndCollapsesTheBranchLeft() {
    QTest::mouseClick(button_, Qt::LeftButton);
    ClickNode("1");
    QTRY_COMPARE(Expanded(), QStringList{"1"});
    ClickNode("1>2");
    QTRY_COMPARE(Expanded(), (QStringList{"1", "1>2"}));
    ClickNode("1>2>2");
    QTRY_COMPARE(Expanded(), (QStringList{"1", "1>2", "1>2>2"}));
    QCOMPARE(tree_->currentIndex(), Find("1>2>2"));
    ClickNode("3");
    QTRY_COMPARE(Expanded(), QStringList{"3"});
    QCOMPARE(tree_->currentIndex(), Find("3"));
    // By keyboard too: up from 3 is 2, a leaf; the branch of 3 closes.
    Key(Qt::Key_Up);
    QTRY_COMPARE(Expanded(), QStringList());
    QCOMPARE(tree_->currentIndex(), Find("2"));
  }

  void keyboardAloneDoesEverything() {
    // From the list, as at start-up: Tab to the button and press it with Space.
    QCOMPARE(QApplication::focusWidget(), list_);
    Key(Qt::Key_End);
    QCOMPARE(list_->selectedItems().size(), 1);
    QCOMPARE(list_->selectedItems().front()->text(), QStringLiteral("3-2"));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button_);
    Key(Qt::Key_Space);
    QCOMPARE(tree_->Items().Count(), std::size_t{17});
    // Back to the tree: the focus comes to its first node, which stays closed until chosen;
    // Space selects it, and single-expand opens it.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), tree_);
    QCOMPARE(tree_->currentIndex(), Find("1"));
    QCoreApplication::processEvents();
    QCOMPARE(Expanded(), QStringList());
    Key(Qt::Key_Space);
    QTRY_COMPARE(Expanded(), QStringList{"1"});
    QCOMPARE(tree_->currentIndex(), Find("1"));
    // Down through 1>1 to 1>2, which opens as the current node; Left closes it, Right opens it.
    Key(Qt::Key_Down);
    QTRY_COMPARE(tree_->currentIndex(), Find("1>1"));
    Key(Qt::Key_Down);
    QTRY_COMPARE(Expanded(), (QStringList{"1", "1>2"}));
    Key(Qt::Key_Left);
    QCOMPARE(Expanded(), QStringList{"1"});
    Key(Qt::Key_Right);
    QCOMPARE(Expanded(), (QStringList{"1", "1>2"}));
    QCOMPARE(tree_->currentIndex(), Find("1>2"));
    // F2 edits the current node; Return keeps the text, Escape would drop it.
    Key(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "two");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(TextOf(tree_->Items().TopItem(0).Item(1)), QStringLiteral("two"));
    QCOMPARE(QApplication::focusWidget(), tree_);
  }

  void focusIntoAnEmptyCurrentTreeExpandsNothing_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("chosenBy");
    // From the button that was just pressed; the tree has no current node then.
    QTest::newRow("Tab from the list, then a click") << QList<int>{Qt::Key_Tab, Qt::Key_Tab} << "click";
    QTest::newRow("Shift+Tab from the button, then a click") << QList<int>{Qt::Key_Backtab} << "click";
    QTest::newRow("Shift+Tab from the button, then Down") << QList<int>{Qt::Key_Backtab} << "Down";
  }

  void focusIntoAnEmptyCurrentTreeExpandsNothing() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, chosenBy);
    QTest::mouseClick(button_, Qt::LeftButton);
    QVERIFY(!tree_->currentIndex().isValid());
    for (const int key : keys)
      Key(static_cast<Qt::Key>(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget(), tree_);
    // Single-expand runs queued; let it run before looking.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(Expanded(), QStringList());
    // Once the user chooses a node, single-expand works as before: the node focus put the
    // cursor on opens when clicked; Down moves past it to 2, a leaf, and then back Up opens 1.
    if (chosenBy == QLatin1String("click")) {
      ClickNode("1");
      QTRY_COMPARE(Expanded(), QStringList{"1"});
    } else {
      Key(Qt::Key_Down);
      QTRY_COMPARE(tree_->currentIndex(), Find("2"));
      QCoreApplication::processEvents();
      QCOMPARE(Expanded(), QStringList());
      Key(Qt::Key_Up);
      QTRY_COMPARE(Expanded(), QStringList{"1"});
    }
    QCOMPARE(tree_->currentIndex(), Find("1"));
  }

  void tabOrderCycles_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("focusOrder");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << QStringList{"TreeView1", "Button1", "ListBox1", "TreeView1"};
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << QStringList{"Button1", "TreeView1", "ListBox1", "Button1"};
  }

  void tabOrderCycles() {
    QFETCH(int, key);
    QFETCH(QStringList, focusOrder);
    QStringList seen;
    for (qsizetype step = 0; step < focusOrder.size(); ++step) {
      Key(static_cast<Qt::Key>(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, focusOrder);
  }

  void resizingMovesNoControl() {
    std::vector<QRect> before;
    const std::vector<QWidget*> controls{list_, tree_, button_, label_};
    for (QWidget* control : controls) before.push_back(control->geometry());
    const auto verifyUnmoved = [&] {
      for (std::size_t index = 0; index < controls.size(); ++index)
        QCOMPARE(controls[index]->geometry(), before[index]);
    };
    form_->resize(300, 200);
    QTRY_COMPARE(form_->size(), QSize(300, 200));
    verifyUnmoved();
    form_->showMaximized();
    QTRY_VERIFY(form_->isMaximized());
    verifyUnmoved();
    form_->showNormal();
    QTRY_VERIFY(!form_->isMaximized());
    verifyUnmoved();
  }

  void failedLoadShowsTheErrorBoxAndTheWindowGoesOn() {
    // A quoted segment keeps its two tabs, so the builder writes the line "\t\t\tB" under "A".
    const QString badCode = QStringLiteral("A-\"\t\tB\"");
    list_->addItem(badCode);
    BoxCloser closer;
    QTest::mouseClick(button_, Qt::LeftButton);
    QCOMPARE(closer.seen.size(), std::size_t{1});
    const SeenBox& box = closer.seen.front();
    QCOMPARE(box.title, QApplication::applicationDisplayName());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttonCount, 1);
    QCOMPARE(box.text, QStringLiteral("Invalid level (3) for item \"B\""));
    QCOMPARE(box.owner, form_.get());
    // While it is shown, no other window takes input.
    QCOMPARE(box.modality, Qt::ApplicationModal);
    // The load stopped at the bad line: the nodes before it stay, and drawing is on again.
    QCOMPARE(tree_->Items().Count(), std::size_t{18});
    QCOMPARE(Describe(*tree_->model()), QString::fromLatin1(kWindowTree) + QStringLiteral(" A"));
    QCOMPARE(tree_->Items().UpdateCount(), 0);

    // The next press runs the whole sequence again, and fails again.
    QTest::mouseClick(button_, Qt::LeftButton);
    QCOMPARE(closer.seen.size(), std::size_t{2});
    QCOMPARE(closer.seen.back().text, QStringLiteral("Invalid level (3) for item \"B\""));

    delete list_->takeItem(list_->row(list_->findItems(badCode, Qt::MatchExactly).value(0)));
    QTest::mouseClick(button_, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(closer.seen.size(), std::size_t{2});
    VerifyFreshTree();
  }

  // Under a double-byte encoding, the list's codes reach the library in the bytes by which it
  // splits and compares, and its texts and messages come back as they were.
  void codesTravelInTheLocalesEncoding() {
    const LocaleSwitch inForce("zh_CN.GBK");
    QVERIFY2(inForce.Active(), "the locale is missing; the test's fixture generates it");
    list_->clear();
    list_->addItems({QStringLiteral("中-x"), QStringLiteral("中-y")});
    QTest::mouseClick(button_, Qt::LeftButton);
    QCOMPARE(Describe(*tree_->model()), QStringLiteral("中(x y)"));
    QCOMPARE(tree_->Items().TopItem(0).Text(), std::string_view("\xD6\xD0"));

    // A code whose quoted segment keeps two tabs makes the load fail on its text.
    list_->addItem(QStringLiteral("文-\"\t\t中\""));
    BoxCloser closer;
    QTest::mouseClick(button_, Qt::LeftButton);
    QCOMPARE(closer.seen.size(), std::size_t{1});
    QCOMPARE(closer.seen.front().text, QStringLiteral("Invalid level (3) for item \"中\""));
  }

  // The view's own answer to the reset that ends a load runs out of memory once: the load is
  // kept, the view is rebuilt from the tree, and the error box tells of it.
  void aViewThatFailsInItsResetIsRebuiltAndTheErrorShown() {
    bool failed = false;
    const QMetaObject::Connection failing =
        connect(tree_->model(), &QAbstractItemModel::modelReset, tree_, [&failed] {
          if (failed) return;
          failed = true;
          throw std::bad_alloc();
        });
    BoxCloser closer;
    QTest::mouseClick(button_, Qt::LeftButton);
    disconnect(failing);
    QVERIFY(failed);
    QTRY_COMPARE(closer.seen.size(), std::size_t{1});
    QCOMPARE(closer.seen.front().text, QStringLiteral("Out of memory"));
    VerifyFreshTree();
    QCOMPARE(tree_->Items().UpdateCount(), 0);
    QTest::mouseClick(button_, Qt::LeftButton);
    VerifyFreshTree();
  }

  void handlerExceptionsEndInTheErrorBox_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("the program's own") << 0 << "Unable to insert an item";
    QTest::newRow("memory running out") << 1 << "Out of memory";
    QTest::newRow("a standard one") << 2 << "disk on fire";
    QTest::newRow("anything else") << 3 << "An unknown error occurred.";
  }

  void handlerExceptionsEndInTheErrorBox() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    button_->OnClick = [kind](TObject*) {
      if (kind == 0) throw EOutOfResources("Unable to insert an item");
      if (kind == 1) throw std::bad_alloc();
      if (kind == 2) throw std::runtime_error("disk on fire");
      throw 42;
    };
    BoxCloser closer;
    QTest::mouseClick(button_, Qt::LeftButton);
    QCOMPARE(closer.seen.size(), std::size_t{1});
    QCOMPARE(closer.seen.front().text, message);
    QCOMPARE(closer.seen.front().icon, QMessageBox::Critical);
    QCOMPARE(closer.seen.front().owner, form_.get());
  }

  void theLayoutBindsHandlersByName() {
    // The name the layout gives reaches the form's method of that name.
    button_->OnClick(button_);
    QCOMPARE(tree_->Items().Count(), std::size_t{17});
    // A layout that names a method the form lacks cannot be loaded.
    class FormWithoutHandler : public TForm {
    public:
      FormWithoutHandler() {
        setObjectName(QStringLiteral("Form2"));
        (new TButton(this))->setOnClick("Button2Click");
        BindEvents();
      }
    };
    try {
      FormWithoutHandler form;
      QFAIL("no exception");
    } catch (const Exception& error) {
      QCOMPARE(QString::fromStdString(error.Message()), QStringLiteral("The form Form2 has no method Button2Click"));
    }
  }
};

int main(int argc, char* argv[]) {
  std::setlocale(LC_ALL, "");
  TApplication application(argc, argv);
  IdentifyProgram(application);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
