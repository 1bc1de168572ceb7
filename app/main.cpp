#include "app/Constants.h"
#include "app/TfmMain.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(ApplicationTitle);
    TfmMain main;
    fmMain = &main;
    main.show();
    const int rc = app.exec();
    fmMain = nullptr;
    return rc;
}
