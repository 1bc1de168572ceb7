#pragma once

#include "display/BandTableWidget.h"

// Band table variant with nine types (separate 6 and 12 dB high- and low-pass filters).
class TMyPEQType8 : public BandTableWidget {
    Q_OBJECT
public:
    explicit TMyPEQType8(QWidget* parent = nullptr);
};
