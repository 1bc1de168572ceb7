#pragma once

#include "display/BandTableWidget.h"

// The band parameter table of the EQ editors: 50 rows of seven filter types. Every EQ
// editor keeps one hidden as its band store and takes band changes from its OnChange.
class TMyPEQAllpass : public BandTableWidget {
    Q_OBJECT
public:
    explicit TMyPEQAllpass(QWidget* parent = nullptr);
};
