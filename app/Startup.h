#pragma once
#include <QApplication>

#include <memory>

class TfmMain;

// The program's application object: an exception that escapes an event handler is shown
// and the program goes on.
class EditorApplication : public QApplication {
public:
    EditorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Creates the main window and every other form in their fixed order and sets their
// global pointers. The main window owns the other forms.
std::unique_ptr<TfmMain> CreateForms();

// Clears the global pointers of every form (the main window is being destroyed).
void ClearFormGlobals();
