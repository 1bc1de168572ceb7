#include "app/Startup.h"
#include "app/TfmMain.h"

int main(int argc, char** argv) {
    EditorApplication app(argc, argv);
    auto main = CreateForms();
    main->show();
    const int rc = app.exec();
    main.reset();
    fmMain = nullptr;
    return rc;
}
