#include "display/TMyPEQType8.h"

// A band table built on BandTableWidget with the type8 rules.
TMyPEQType8::TMyPEQType8(QWidget* parent) : BandTableWidget(BandTableRules::type8(), parent) {}
