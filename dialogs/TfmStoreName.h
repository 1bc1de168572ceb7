#pragma once
#include "services/DialogServices.h"
#include <QDialog>

#include <cstdint>

class BitmapButton;
class EditBox;
class QLabel;

// The preset name dialog, opened by a row of the store or recall list and shown without
// modality above that list (it is parented to the list, so it stays usable while the list
// runs modally). In store mode it edits the name and stores the current settings under it;
// in recall mode it shows the name and recalls the preset.
class TfmStoreName : public QDialog {
    Q_OBJECT
public:
    explicit TfmStoreName(DialogServices& services, QWidget* parent = nullptr);

    int Slot = 0;               // store mode 0..29 (U01..U30); recall mode 0 (F00) or n (Un)
    std::uint8_t StoreMode = 0; // 1 store, 0 recall

    QLabel* lTitle = nullptr; // the preset number and " : "
    QLabel* lblPresetName = nullptr;
    EditBox* edName = nullptr; // at most 14 bytes of GBK, cut at a whole character
    BitmapButton* btnOK = nullptr;
    BitmapButton* bnCancel = nullptr;

    // Puts the name into edName without its trailing blanks and carriage returns.
    void SetNameText(const QString& name);
    void SetSlot(int slot) { Slot = slot; }
    void SetStoreMode(std::uint8_t mode) { StoreMode = mode; }

    // Shows the dialog without modality above list, taking list as its parent, and brings
    // it to the front; a dialog already open is filled again and stays open.
    void ShowAbove(QDialog* list);

    void FormShow();
    void FormActivate();
    void edNameKeyDown(int key);
    void btnOKClick();
    void bnCancelClick();

    // Esc runs the Cancel path.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    DialogServices& services_;
};

extern TfmStoreName* fmStoreName;
