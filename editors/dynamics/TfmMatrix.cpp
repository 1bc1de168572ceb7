#include "editors/dynamics/TfmMatrix.h"
#include "device/ChannelLayout.h"

#include "device/LUnitControl.h"
#include "device/LevelMeters.h"
#include "platform/BitmapButton.h"
#include "platform/LevelBar.h"

#include <QFont>
#include <QLabel>

TfmMatrix* fmMatrix = nullptr;

namespace {
constexpr int ClientWidth = 624;  // px
constexpr int ClientHeight = 445; // px
using ChannelLayout::FirstOutput;
using ChannelLayout::isOutput;
using ChannelLayout::LastOutput;

constexpr int BoxLeft = 17;      // px, first output's box
constexpr int BoxTop = 70;       // px
constexpr int BoxPitch = 100;    // px between output boxes
constexpr int BoxWidth = 80;     // px
constexpr int BoxHeight = 306;   // px
constexpr int BarLeft = 32;      // px, meters inside the box
constexpr int BarWidth = 16;     // px
constexpr int LimitTop = 32;     // px
constexpr int LimitHeight = 15;  // px
constexpr int LevelTop = 52;     // px
constexpr int LevelHeight = 181; // px
constexpr int ButtonLeft = 10;   // px
constexpr int ButtonWidth = 60;  // px
constexpr int ButtonHeight = 23; // px

// The two source toggles of an output: independent groups that may both be up.
struct Source {
    const char* prefix; // + output number
    const char* caption;
    int bit; // the matrix word's bit, also the button's tag
    int groupIndex;
    int top; // px inside the box
};
constexpr Source Sources[] = {
    {"rzbAMatrixOut", "In A", 0, 2, 242},
    {"rzbBMatrixOut", "In B", 1, 3, 272},
};

// Palette colours as the meters were designed (off, lit per zone).
const QColor LimitOff(128, 64, 0);
const QColor LimitOn(255, 128, 0);
const QColor LevelZones[3][2] = {
    {QColor(0, 128, 0), QColor(0, 255, 0)},
    {QColor(128, 128, 0), QColor(255, 255, 0)},
    {QColor(128, 0, 0), QColor(255, 0, 0)},
};

// An output's control: prefix + the output's number ("rzgGainOut", 2 gives "rzgGainOut1").
QString outputControl(const char* prefix, int channel) {
    return ChannelLayout::controlName("", prefix, channel);
}
} // namespace

// The caption is a fixed text, not translated.
TfmMatrix::TfmMatrix(LUnitControl& model, EditorServices& services, QWidget* parent)
    : EditorWindow("fmMatrix", QSize(ClientWidth, ClientHeight), "Matrix", "", {}, model, services,
                   parent) {
    QFont labelFont("Times New Roman");
    labelFont.setBold(true);
    for (int channel = FirstOutput; channel <= LastOutput; ++channel) {
        const int n = ChannelLayout::sideBit(channel); // 0 for Out1
        auto* box = new QWidget(this);
        box->setObjectName(outputControl("rzgGainOut", channel));
        box->setGeometry(BoxLeft + n * BoxPitch, BoxTop, BoxWidth, BoxHeight);

        auto* label = new QLabel(ChannelLayout::controlName("In ", "Out ", channel), box);
        label->setObjectName(outputControl("lbGainOut", channel));
        label->setFont(labelFont);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(0, 6, BoxWidth, 20);

        auto* limit = new LevelBar(Qt::Vertical, box);
        limit->setObjectName(outputControl("pbLimitOut", channel));
        limit->setGeometry(BarLeft, LimitTop, BarWidth, LimitHeight);
        limit->setSegmentSize(LimitHeight); // one segment: a lamp
        limit->setPercent1(70);
        limit->setPercent2(20);
        for (int zone = 0; zone < 3; ++zone)
            limit->setZoneColors(zone, LimitOff, LimitOn);

        auto* level = new LevelBar(Qt::Vertical, box);
        level->setObjectName(outputControl("pbLevelOut", channel));
        level->setGeometry(BarLeft, LevelTop, BarWidth, LevelHeight);
        level->setPercent1(61);
        level->setPercent2(31);
        for (int zone = 0; zone < 3; ++zone)
            level->setZoneColors(zone, LevelZones[zone][0], LevelZones[zone][1]);

        // The factory words: odd outputs (Out1, Out3, Out5) take InA, even outputs InB.
        const int factoryBit = n % 2;
        for (const Source& s : Sources) {
            auto* b = new BitmapButton(s.caption, box);
            b->setObjectName(outputControl(s.prefix, channel));
            b->setGeometry(ButtonLeft, s.top, ButtonWidth, ButtonHeight);
            b->setTag(s.bit);
            b->setGroupIndex(s.groupIndex);
            b->setAllowAllUp(true);
            b->setDown(s.bit == factoryBit);
            connect(b, &BitmapButton::clicked, this,
                    [this, channel, b] { rzbAMatrixOutClick(channel, b); });
        }
    }
}

void TfmMatrix::LoadFromModel(LUnitControl* model) {
    if (!model) return;
    for (int channel = FirstOutput; channel <= LastOutput; ++channel) {
        const unsigned word = model->GetMatrix(channel);
        for (const Source& s : Sources) {
            auto* b = findChild<BitmapButton*>(outputControl(s.prefix, channel));
            if (!b) return;
            b->setDown((word >> s.bit) & 1u);
        }
    }
}

void TfmMatrix::FormShow() {
    EditorWindow::FormShow();
    LoadFromModel(&model_);
}

void TfmMatrix::rzbAMatrixOutClick(int channel, BitmapButton* sender) {
    if (!sender || !isOutput(channel)) return;
    unsigned mask = model_.GetMatrix(channel);
    const unsigned bit = 1u << sender->tag();
    mask = sender->isDown() ? (mask | bit) : (mask & ~bit);
    model_.SetMatrix(channel, static_cast<std::uint16_t>(mask));
    services_.RedrawDiagram();
}

void TfmMatrix::ShowLevel(int channel, float levelDb) {
    if (!isOutput(channel)) return;
    if (auto* bar = findChild<LevelBar*>(outputControl("pbLevelOut", channel)))
        bar->setPosition(LevelMeters::outputBarPosition(levelDb));
}

void TfmMatrix::ShowLimit(int channel, float value) {
    if (!isOutput(channel)) return;
    if (auto* lamp = findChild<LevelBar*>(outputControl("pbLimitOut", channel)))
        lamp->setPosition(LevelMeters::limitBarPosition(value));
}
