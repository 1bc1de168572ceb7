#include "editors/eq/EqEditorWindow.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {
// The window's texts, in the order they are set.
constexpr ControlCaption Captions[] = {
    {"lbFftParamIn", "SID_PARAM_KEY"}, {"lbXoverLower", "SID_HPF"},
    {"lbXoverUpper", "SID_LPF"},       {"lbLowFrequency", "SID_HLP_FREQ"},
    {"lbLowType", "SID_HLP_SLOP"},     {"lbUpFrequency", "SID_HLP_FREQ"},
    {"lbUpType", "SID_HLP_SLOP"},      {"lbPeqBand", "SID_EQ_BAND"},
    {"lbPeqFrequency", "SID_EQ_FREQ"}, {"lbPeqGain", "SID_EQ_GAIN"},
    {"lbPeqQ", "SID_EQ_BW"},           {"lbPeqType", "SID_EQ_TYPE"},
    {"rzbBypass", "SID_EQ_BYPASS"},    {"vrbEqBypass", "SID_BYPASS_EQ"},
    {"vrbEqReset", "SID_RESET_EQ"},    {"vrbEqShowAll", "SID_SHOW_ALL_EQ"},
};

constexpr const char* EqTypeKeys[] = {"SID_EQ_TYPE0", "SID_EQ_TYPE1", "SID_EQ_TYPE2",
                                      "SID_EQ_TYPE3", "SID_EQ_TYPE4", "SID_EQ_TYPE5",
                                      "SID_EQ_TYPE6"};
} // namespace

EqEditorWindow::EqEditorWindow(const EqWindowSpec& family, QWidget* parent)
    : EditorWindow(family.objectName, QSize(EqClientWidth, family.clientHeight), family.captionKey,
                   family.suffix, Captions, parent),
      family_(family) {
    Channel = family.channel;
}

void EqEditorWindow::ApplyLanguage() {
    EditorWindow::ApplyLanguage();
    auto* types = findChild<QComboBox*>("cbPeqType");
    if (!types) return;
    const QSignalBlocker quiet(types);
    const int selected = types->currentIndex();
    types->clear();
    for (const char* key : EqTypeKeys)
        types->addItem(ControlCaptions::textOf(key));
    types->setCurrentIndex(selected);
}

void EqEditorWindow::ResetEq() {}
