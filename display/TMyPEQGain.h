#pragma once

#include "display/BandTableWidget.h"

// Band table variant with the five gain-type filters and three-significant-digit texts.
class TMyPEQGain : public BandTableWidget {
    Q_OBJECT
public:
    explicit TMyPEQGain(QWidget* parent = nullptr);
};
