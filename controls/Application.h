#pragma once
// The application object of the stand-in class library: it owns the main form, runs the message
// loop until the main form closes, and shows in its error box every exception that leaves one of
// the program's event handlers, so that no exception ever unwinds through Qt's own code.

#include <QApplication>
#include <QString>

#include <memory>
#include <utility>

class TForm;

class TApplication : public QApplication {
  Q_OBJECT

public:
  // Takes the command line as Qt wants it; the program itself reads none of it.
  TApplication(int& argc, char** argv);
  ~TApplication() override;  // Destroys the main form, then the Qt application.

  // Makes the program's one form, of class Form, as its main form, keeps it until the
  // application ends and stores it in reference. Raises std::logic_error when there is one.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>();
    Form* const made = form.get();
    SetMainForm(std::move(form));
    reference = made;
  }
  // The main form, or null before it is made.
  TForm* MainForm() const { return mainForm_.get(); }
  // Shows the main form and runs the message loop until it is closed; gives the exit code.
  int Run();

  // Call inside a catch block at the boundary of a handler: shows the exception being handled
  // in the error box now, owned by the window of sender (the main form when sender has none).
  void HandleException(QObject* sender) noexcept;
  // The same for handlers that run where a modal box must not start (painting, model queries):
  // the box is shown once control is back in the message loop.
  void HandleExceptionLater(QObject* sender) noexcept;
  // The error box: stop icon, one OK button, titled with the application title.
  void ShowException(QWidget* owner, const QString& message);

  // Dispatches an event as Qt does. An exception that comes out of Qt's own handling of it
  // has skipped Qt's clean-ups on the way, so Qt's state is no longer to be trusted: the program
  // ends with a line on standard error and exit code 1 (the handlers' own exceptions never get
  // here, since each handler's boundary shows them in the error box).
  bool notify(QObject* receiver, QEvent* event) override;

private:
  void SetMainForm(std::unique_ptr<TForm> form);
  QWidget* OwnerFor(QObject* sender) const;

  std::unique_ptr<TForm> mainForm_;
};

// The one application object while it exists, else null. The controls of this library hand
// their handlers' exceptions to it, so a program that uses them makes a TApplication.
extern TApplication* Application;

// The message of the exception being handled: what() of a standard exception (ours included),
// "Out of memory" for std::bad_alloc, a fixed text for anything else. Call inside a catch block.
QString CurrentExceptionMessage();
