/*
 * The simple band table: a BandTableWidget built with the simple rules.
 */
#include "display/TMyPEQ.h"

TMyPEQ::TMyPEQ(QWidget* parent) : BandTableWidget(BandTableRules::simple(), parent) {}
