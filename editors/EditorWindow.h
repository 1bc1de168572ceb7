#pragma once
#include "dialogs/ControlCaptions.h"
#include "services/EditorServices.h"

#include <QWidget>

#include <span>

class LUnitControl;

// What every editor window shares: it is created hidden at start-up and lives for the
// whole run, is shown without modality and brought to the front, captions itself in the
// current language each time it is shown (and when the language changes), and reloads from
// the model when it is activated after a linked window has changed the model.
class EditorWindow : public QWidget {
    Q_OBJECT
public:
    // The window caption is the text of captionKey (a fixed text when it has no "SID_"
    // prefix) followed by suffix; captions lists the controls captioned with it. model and
    // services must outlive the window.
    EditorWindow(const char* objectName, QSize clientSize, const char* captionKey,
                 const char* suffix, std::span<const ControlCaption> captions, LUnitControl& model,
                 EditorServices& services, QWidget* parent = nullptr);

    int Channel = 0;        // the channel the window edits (its family constant)
    int Updating = 0;       // 1 while the window fills itself; its change handlers then do nothing
    int RefreshPending = 0; // 1 when a linked window changed the model since the last load

    // Shows the window without modality, at its normal size (also when it was minimised),
    // on top and active; centred over the main window the first time.
    void Show();

    // Sets the window caption and the texts of its controls in the current language.
    virtual void ApplyLanguage();
    // Fills the window from the model.
    virtual void LoadFromModel(LUnitControl* model);
    // Marks the window for a reload at its next activation; nothing else.
    void SetRefreshPending();

    // The show event: applies the language.
    virtual void FormShow();
    // The activation event: a marked window clears its mark, then reloads from the model.
    void FormActivate();

protected:
    LUnitControl& model_;      // the device parameter model the window edits
    EditorServices& services_; // the main window's services

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const char* captionKey_;
    const char* suffix_;
    std::span<const ControlCaption> captions_;
    bool placed_ = false;
};
