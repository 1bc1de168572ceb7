#include "editors/dynamics/CompEditorWindow.h"

#include "app/LevelMeters.h"
#include "platform/LevelBar.h"

namespace {
constexpr int ClientWidth = 624;  // px
constexpr int ClientHeight = 445; // px
constexpr ControlCaption Captions[] = {
    {"lbCompAttack", "SID_COMP_ATTACK"}, {"lbCompRelease", "SID_COMP_RELEASE"},
    {"lbCompRatio", "SID_COMP_RATIO"},   {"lbCompKnee", "SID_COMP_KNEE"},
    {"lbCompThreshold", "SID_COMP_THRESHOLD"},
};
} // namespace

CompEditorWindow::CompEditorWindow(const CompWindowSpec& spec, QWidget* parent)
    : EditorWindow(spec.objectName, QSize(ClientWidth, ClientHeight), "SID_COMP", spec.suffix, Captions, parent),
      spec_(spec) {
    Channel = spec.channel;
}

void CompEditorWindow::ShowLevel(float levelDb) {
    if (auto* bar = findChild<LevelBar*>("pbLevel")) bar->setPosition(LevelMeters::outputBarPosition(levelDb));
}

void CompEditorWindow::ShowLimit(float value) {
    if (auto* lamp = findChild<LevelBar*>("pbLimit")) lamp->setPosition(LevelMeters::limitBarPosition(value));
}
