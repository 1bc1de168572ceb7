#pragma once
#include "dialogs/DialogShell.h"
#include "platform/EditBox.h"
#include "services/DialogServices.h"

#include <array>

class QGroupBox;

// Shows and renames all eight channels at once. Opened modally from Setting/Channel Name.
class TfmChNameList : public DialogShell {
    Q_OBJECT
public:
    explicit TfmChNameList(DialogServices& services, QWidget* parent = nullptr);

    QGroupBox* gbInChNameList;
    QGroupBox* gbOutChNameList;
    BitmapButton* btnOK;
    BitmapButton* btnCancel;

    // The name box of channel ch (edMatrixChNameInA .. edMatrixChNameOut6); null for another.
    EditBox* nameEdit(int ch) const;

    // Captions; every box gets its channel's name from the model.
    void FormShow() override;
    // Renames the channels whose box differs from the model, InA to Out6, then closes.
    void btnOKClick();
    void btnCancelClick();

private:
    std::array<EditBox*, 8> edits_{};

    DialogServices& services_;
};

extern TfmChNameList* fmChNameList;
