/*
 * Provides an EditorServices whose calls change nothing, handed out by EditorServices::none() as a
 * single function-local static shared by every caller.
 */
#include "services/EditorServices.h"

namespace {

class NoEditorServices final : public EditorServices {
public:
    // Handing back the key itself means windows built with this object caption themselves with raw
    // keys.
    QString Translate(const QString& key) const override { return key; }
    bool IsOnline() const override { return false; }
    int GetLinkGroup(int) const override { return 0; }
    void MarkLinkedPeqIn(std::uint8_t) override {}
    void MarkLinkedPeqOut(std::uint8_t) override {}
    void MarkLinkedComp(std::uint8_t) override {}
    void MarkLinkedGate(std::uint8_t) override {}
    void SetCompParam(int, int, int) override {}
    void SetGateParam(int, int, int) override {}
    void CopyChannel(int, int, bool) override {}
    void SetLinkMask(int, int) override {}
    void ReloadParameters() override {}
    void RedrawDiagram() override {}
};

} // namespace

EditorServices& EditorServices::none() {
    // Built on the first call and kept until program exit, so windows may hold the reference for
    // as long as they live.
    static NoEditorServices services;
    return services;
}
