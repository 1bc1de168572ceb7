#pragma once
#include "app/StartupEvents.h"

#include <QApplication>
#include <QStringList>

#include <functional>
#include <memory>

class TfmMain;

// The program's application object: an exception that escapes an event handler is shown
// and the program goes on.
class EditorApplication : public QApplication {
public:
    EditorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Names the program and its organisation, which place the user settings file
// (~/.config/<organisation>/<program>.conf).
void SetApplicationIdentity();

// Runs one event delivery; an exception it throws is shown in a message box and the
// delivery counts as not handled, so the program goes on.
bool RunGuarded(const std::function<bool()>& deliver);

// Shows the splash, creates the main window and every other form in their fixed order and
// sets their global pointers. The main window owns the other forms and the splash.
std::unique_ptr<TfmMain> CreateForms();

// The program: creates the forms with createForms, shows the main window and runs the
// event loop; returns the loop's exit code. An exception that escapes form creation or the
// loop is shown in a message box, every form created so far is destroyed, and 0 is
// returned: the program ends in order instead of aborting.
int RunEditor(const std::function<std::unique_ptr<TfmMain>()>& createForms = CreateForms);
