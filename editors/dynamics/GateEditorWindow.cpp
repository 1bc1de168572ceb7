#include "editors/dynamics/GateEditorWindow.h"

#include "app/LevelMeters.h"
#include "platform/LevelBar.h"

namespace {
constexpr int ClientWidth = 624;  // px
constexpr int ClientHeight = 445; // px
constexpr ControlCaption Captions[] = {
    {"lbGateAttack", "SID_COMP_ATTACK"},
    {"lbGateRelease", "SID_COMP_RELEASE"},
    {"lbGateHold", "SID_COMP_HOLD"},
    {"lbGateThreshold", "SID_COMP_THRESHOLD"},
};
} // namespace

GateEditorWindow::GateEditorWindow(const GateWindowSpec& spec, QWidget* parent)
    : EditorWindow(spec.objectName, QSize(ClientWidth, ClientHeight), "SID_GATE", spec.suffix, Captions, parent),
      spec_(spec) {
    Channel = spec.channel;
}

void GateEditorWindow::ShowLevel(float levelDb) {
    if (auto* bar = findChild<LevelBar*>("pbLevel")) bar->setPosition(LevelMeters::inputBarPosition(levelDb));
}
