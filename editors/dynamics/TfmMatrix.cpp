#include "editors/dynamics/TfmMatrix.h"

#include "app/LevelMeters.h"
#include "platform/LevelBar.h"

TfmMatrix* fmMatrix = nullptr;

namespace {
constexpr int ClientWidth = 624;  // px
constexpr int ClientHeight = 445; // px
constexpr int FirstOutput = 2;
constexpr int LastOutput = 7;

QString outputControl(const char* prefix, int channel) { return prefix + QString::number(channel - 1); }
} // namespace

// The caption is a fixed text, not translated.
TfmMatrix::TfmMatrix(QWidget* parent)
    : EditorWindow("fmMatrix", QSize(ClientWidth, ClientHeight), "Matrix", "", {}, parent) {}

void TfmMatrix::ShowLevel(int channel, float levelDb) {
    if (channel < FirstOutput || channel > LastOutput) return;
    if (auto* bar = findChild<LevelBar*>(outputControl("pbLevelOut", channel)))
        bar->setPosition(LevelMeters::outputBarPosition(levelDb));
}

void TfmMatrix::ShowLimit(int channel, float value) {
    if (channel < FirstOutput || channel > LastOutput) return;
    if (auto* lamp = findChild<LevelBar*>(outputControl("pbLimitOut", channel)))
        lamp->setPosition(LevelMeters::limitBarPosition(value));
}
