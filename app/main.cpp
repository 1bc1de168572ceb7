/*
 * Creates the editor's application object, then returns RunEditor's result as the process's exit
 * code.
 */
#include "app/Startup.h"
#include "app/TfmMain.h"

int main(int argc, char** argv) {
    EditorApplication app(argc, argv);
    return RunEditor();
}
