#pragma once

#include "display/BandTableWidget.h"

// The plain band table: 15 rows with visible spinners, three types and a check-box bypass.
// It has no highlight; SetEqParamValue, SetNowIndex and the colour properties are not part
// of its use.
class TMyPEQ : public BandTableWidget {
    Q_OBJECT
public:
    explicit TMyPEQ(QWidget* parent = nullptr);
};
