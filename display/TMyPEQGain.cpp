/*
 * The gain band table: a BandTableWidget built with the gain rules.
 */
#include "display/TMyPEQGain.h"

TMyPEQGain::TMyPEQGain(QWidget* parent) : BandTableWidget(BandTableRules::gain(), parent) {}
