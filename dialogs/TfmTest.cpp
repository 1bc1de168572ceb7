#include "dialogs/TfmTest.h"

#include "platform/BitmapButton.h"

#include <QRadioButton>

TfmTest* fmTest = nullptr;

namespace {
constexpr int FormWidth = 330;  // px, client area
constexpr int FormHeight = 250; // px
constexpr ControlCaption Captions[] = {
    {"rbAnalogIn", "SID_ANALOG_IN"}, {"rbPinkNoise", "SID_PINK_IN"}, {"rbWhiteNoise", "SID_WHITE_IN"},
    {"rbSineWave", "SID_SINE_IN"},   {"bnExit", "SID_EXIT"},
};
} // namespace

TfmTest::TfmTest(QWidget* parent)
    : DialogShell("fmTest", QSize(FormWidth, FormHeight), "SID_TEST_TITLE", Captions, parent) {
    QRadioButton** radios[] = {&rbAnalogIn, &rbPinkNoise, &rbWhiteNoise, &rbSineWave};
    for (int mode = 0; mode < 4; ++mode) {
        auto* rb = new QRadioButton(this);
        rb->setObjectName(Captions[mode].control);
        rb->setGeometry(30, 20 + mode * 36, 200, 26);
        rb->setProperty("tag", mode);
        *radios[mode] = rb;
    }
    rbAnalogIn->setChecked(true);
    bnExit = addButton("bnExit", QRect((FormWidth - 100) / 2, FormHeight - 46, 100, 30), &TfmTest::bnExitClick);
}

void TfmTest::bnExitClick() { reject(); }
