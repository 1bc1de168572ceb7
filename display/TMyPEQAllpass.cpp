/*
 * The EQ editors' band table, built on BandTableWidget with the allpass rules.
 */
#include "display/TMyPEQAllpass.h"

TMyPEQAllpass::TMyPEQAllpass(QWidget* parent)
    : BandTableWidget(BandTableRules::allpass(), parent) {}
