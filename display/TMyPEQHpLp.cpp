/*
 * A band table built on BandTableWidget with the hpLp rules.
 */
#include "display/TMyPEQHpLp.h"

TMyPEQHpLp::TMyPEQHpLp(QWidget* parent) : BandTableWidget(BandTableRules::hpLp(), parent) {}
