#pragma once
// The environment the fuzz targets install: the tests' recording environment, whose file
// chooser hands out the file a target has just written. Saving is never chosen.
#include "tests/RecordingEnvironment.h"

class FuzzEnvironment : public RecordingEnvironment {
public:
    QString openPath; // what the next open-file dialog returns; empty is a cancel

    QString chooseOpenFile(QWidget*, const QString&, const QString&) override { return openPath; }
    QString chooseSaveFile(QWidget*, const QString&, const QString&) override { return {}; }
};
