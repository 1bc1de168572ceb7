/*
 * Builds the test signal dialog: four radio buttons for the test modes and a list of sine
 * frequencies. A click on a mode or a pick of a frequency goes through selectMode. selectMode
 * sends one work-mode frame holding both values, records them in the model, and asks the services
 * to show the test signal. FormShow and ShowTestMode set the controls from the model with the
 * list's signals blocked. Both handlers do nothing while the command sink is in a bulk update.
 */
#include "dialogs/TfmTest.h"

#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "dialogs/TestSignal.h"
#include "platform/BitmapButton.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>

TfmTest* fmTest = nullptr;

namespace {
constexpr int FormWidth = 330;  // px, client area
constexpr int FormHeight = 250; // px
constexpr ControlCaption Captions[] = {
    {"rbAnalogIn", "SID_ANALOG_IN"},  {"rbPinkNoise", "SID_PINK_IN"},
    {"rbWhiteNoise", "SID_WHITE_IN"}, {"rbSineWave", "SID_SINE_IN"},
    {"bnExit", "SID_EXIT"},
};
} // namespace

TfmTest::TfmTest(LUnitControl& model, DialogServices& services, CommandSink& sink, QWidget* parent)
    : DialogShell("fmTest", QSize(FormWidth, FormHeight), "SID_TEST_TITLE", Captions, services,
                  parent),
      model_(model), services_(services), sink_(sink) {
    QRadioButton** radios[] = {&rbAnalogIn, &rbPinkNoise, &rbWhiteNoise, &rbSineWave};
    // Mode i takes its object name from Captions[i], so the first four captions must stay in mode
    // order. The tag property holds the mode number.
    for (int mode = 0; mode < TestSignal::Modes; ++mode) {
        auto* rb = new QRadioButton(this);
        rb->setObjectName(Captions[mode].control);
        rb->setGeometry(30, 20 + mode * 36, 180, 26);
        rb->setProperty("tag", mode);
        connect(rb, &QRadioButton::clicked, this, [this, mode] { rbAnalogInClick(mode); });
        *radios[mode] = rb;
    }
    rbAnalogIn->setChecked(true);

    cbSineFreq = new QComboBox(this);
    cbSineFreq->setObjectName("cbSineFreq");
    // The frequency list sits on the same row as the sine radio.
    cbSineFreq->setGeometry(210, 20 + TestSignal::SineWave * 36, 100, 26);
    for (const char* name : TestSignal::ThirdOctaveNames)
        cbSineFreq->addItem(QString::fromLatin1(name));
    cbSineFreq->setCurrentIndex(0);
    // activated is emitted only when the user picks an item, not when setCurrentIndex runs.
    connect(cbSineFreq, &QComboBox::activated, this, &TfmTest::cbSineFreqSelect);

    bnExit = addButton("bnExit", QRect((FormWidth - 100) / 2, FormHeight - 46, 100, 30),
                       &TfmTest::bnExitClick);
}

// An out-of-range mode changes nothing. The sine index is applied only for the sine mode, and only
// when it lies within the list.
void TfmTest::ShowTestMode(int mode, int sineIndex) {
    QRadioButton* const radios[] = {rbAnalogIn, rbPinkNoise, rbWhiteNoise, rbSineWave};
    if (mode < 0 || mode >= TestSignal::Modes) return;
    const QSignalBlocker block(cbSineFreq);
    radios[mode]->setChecked(true);
    if (mode == TestSignal::SineWave && sineIndex >= 0 && sineIndex < TestSignal::SineFrequencies)
        cbSineFreq->setCurrentIndex(sineIndex);
}

void TfmTest::FormShow() {
    DialogShell::FormShow();
    // The sine's frequency shows under any mode: a click on the sine sends what the list shows.
    const int index = model_.GetSineIndex();
    if (index >= 0 && index < TestSignal::SineFrequencies) {
        const QSignalBlocker block(cbSineFreq);
        cbSineFreq->setCurrentIndex(index);
    }
    ShowTestMode(model_.GetTestMode(), index);
}

void TfmTest::rbAnalogInClick(int tag) {
    // A radio's clicked signal comes only from the user, so this handler runs for user clicks.
    if (sink_.IsBulkUpdate()) return;
    if (tag < 0 || tag >= TestSignal::Modes) return;
    selectMode(tag, cbSineFreq->currentIndex());
}

void TfmTest::cbSineFreqSelect(int index) {
    if (sink_.IsBulkUpdate()) return;
    if (index < 0 || index >= TestSignal::SineFrequencies) return;
    // Picking a frequency while another mode is checked checks the sine radio and runs its click
    // path first.
    if (!rbSineWave->isChecked()) {
        rbSineWave->setChecked(true);
        rbAnalogInClick(TestSignal::SineWave);
    }
    selectMode(TestSignal::SineWave, index);
}

void TfmTest::selectMode(int mode, int index) {
    // For example, a click on pink noise (tag 1) with the list at index 5 sends mode 1 and index
    // 5.
    if (index < 0 || index >= TestSignal::SineFrequencies)
        index = 0; // the list always has a selection
    // No model setter sends the work mode: the mode and the sine go out in one frame.
    sink_.SendCommand(
        CM_MCS_WORK_MODE(sink_.GetDeviceId(), std::uint8_t(mode), std::uint8_t(index)),
        Send::AlwaysQueue, Send::WireFrame);
    // The model is updated after the frame is queued, sine index first and then mode.
    model_.SetSineIndex(std::uint16_t(index));
    model_.SetTestMode(std::uint16_t(mode));
    services_.ShowTestSignal();
}

void TfmTest::bnExitClick() {
    reject();
}
