#pragma once

#include "display/BandTableWidget.h"

// Band table variant of 15 rows with half-decibel gain steps and single-precision values.
class TMyPEQHpLp : public BandTableWidget {
    Q_OBJECT
public:
    explicit TMyPEQHpLp(QWidget* parent = nullptr);
};
