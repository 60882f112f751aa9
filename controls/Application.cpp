#include "controls/Application.h"

#include "controls/Accessibility.h"
#include "controls/FatalError.h"
#include "controls/Forms.h"
#include "controls/LocaleText.h"
#include "controls/TerminationSignals.h"

#include <QAccessible>
#include <QFont>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

TApplication* Application = nullptr;

namespace {

// When the error box itself fails (memory is short), the error is told where that cannot fail.
void ReportUnshownError() noexcept {
  std::fputs("pathtree: an error occurred, and the error box could not be shown\n", stderr);
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  Application = this;
  // The layout asks for the Windows font "MS Sans Serif", which Linux lacks. Liberation Sans, with
  // the widths of Arial, comes closest at 11 pixels: the caption "Label1" takes 33 pixels where
  // the layout's font took 32. Without this, fontconfig would pick DejaVu Sans, which takes 37.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

  // Before any control exists, so that none gets Qt's own interface cached.
  QAccessible::installFactory(AccessibleInterfaceFor);
  // Log-off, shutdown and Ctrl+C close the windows as the user would.
  CloseWindowsOnTerminationSignals(*this);
}

TApplication::~TApplication() {
  // The form goes before the Qt application object that it needs.
  mainForm_.reset();
  Application = nullptr;
}


int TApplication::Run() {
  if (TForm* form = MainForm()) form->show();
  return exec();
}

void TApplication::SetMainForm(std::unique_ptr<TForm> form) {
  if (mainForm_) throw std::logic_error("The application has its main form already");
  mainForm_ = std::move(form);
}

QWidget* TApplication::OwnerFor(QObject* sender) const {
  if (auto* widget = qobject_cast<QWidget*>(sender)) return widget->window();
  return MainForm();
}

void TApplication::HandleException(QObject* sender) noexcept {
  try {
    ShowException(OwnerFor(sender), CurrentExceptionMessage());
  } catch (...) {
    ReportUnshownError();
  }
}

void TApplication::HandleExceptionLater(QObject* sender) noexcept {
  try {
    const QString message = CurrentExceptionMessage();
    const QPointer<QWidget> owner = OwnerFor(sender);
    QMetaObject::invokeMethod(
        this, [this, owner, message] {
          try {
            ShowException(owner, message);
          } catch (...) {
            ReportUnshownError();
          }
        },
        Qt::QueuedConnection);
  } catch (...) {
    ReportUnshownError();
  }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    EndAfterUntrustedFailure("while the window handled an event");
  }
}

void TApplication::ShowException(QWidget* owner, const QString& message) {
  QMessageBox box(QMessageBox::Critical, applicationDisplayName(), message, QMessageBox::Ok, owner);
  box.exec();
}

QString CurrentExceptionMessage() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    // The standard library's own text, "std::bad_alloc", would mean nothing to a user.
    return QStringLiteral("Out of memory");
  } catch (const std::exception& error) {
    // Our exceptions carry the library's texts, in the locale's encoding.
    return FromLocaleBytes(error.what());
  } catch (...) {
    return QStringLiteral("An unknown error occurred.");
  }
}
