#include "editors/dynamics/TfmInDelay.h"

TfmInDelay* fmInDelay = nullptr;

namespace {
constexpr int ClientWidth = 624;  // px
constexpr int ClientHeight = 446; // px
} // namespace

// The caption is a fixed text, not translated.
TfmInDelay::TfmInDelay(QWidget* parent)
    : EditorWindow("fmInDelay", QSize(ClientWidth, ClientHeight), "Input Delay", "", {}, parent) {}
