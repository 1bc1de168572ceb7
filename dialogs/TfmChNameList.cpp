/*
 * Edits the names of all channels in one dialog, with inputs in the left group and outputs in the
 * right, one length-limited box per channel. Showing the dialog loads each box from the current
 * name. OK turns each box back into name bytes, renames only the channels whose bytes differ, then
 * accepts. Cancel rejects without touching any name.
 */
#include "dialogs/TfmChNameList.h"
#include "device/ChannelLayout.h"

#include "dialogs/ChannelNames.h"
#include "dialogs/NameBox.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/TextCodec.h"

#include <QGroupBox>
#include <QLabel>

TfmChNameList* fmChNameList = nullptr;

namespace {
constexpr int FormWidth = 430;  // px, client area
constexpr int FormHeight = 300; // px
constexpr int RowHeight = 30;   // px between name rows
constexpr ControlCaption Captions[] = {{"btnOK", "SID_SET"}, {"btnCancel", "SID_EXIT"}};

QString editName(int ch) {
    return ChannelLayout::controlName("edMatrixChNameIn", "edMatrixChNameOut", ch);
}
} // namespace

TfmChNameList::TfmChNameList(DialogServices& services, QWidget* parent)
    : DialogShell("fmChNameList", QSize(FormWidth, FormHeight), "SID_CH_NAME_LIST", Captions,
                  services, parent),
      services_(services) {
    gbInChNameList = new QGroupBox(this);
    gbInChNameList->setObjectName("gbInChNameList");
    gbInChNameList->setGeometry(16, 12, 190, 220);
    gbOutChNameList = new QGroupBox(this);
    gbOutChNameList->setObjectName("gbOutChNameList");
    gbOutChNameList->setGeometry(222, 12, 190, 220);
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        QGroupBox* box = ChannelLayout::isInput(ch) ? gbInChNameList : gbOutChNameList;
        // The value from sideBit picks the row inside the group; row 2, for example, sits at 24 +
        // 2 * 30 = 84 px.
        const int row = ChannelLayout::sideBit(ch);
        auto* label = new QLabel(ChannelLayout::channelName(ch), box);
        label->setGeometry(12, 24 + row * RowHeight, 44, 24);
        auto* edit = new EditBox(box);
        edit->setObjectName(editName(ch));
        edit->setGeometry(60, 24 + row * RowHeight, 116, 24);
        NameBox::limit(*edit, TextCodec::ChannelNameSize, services_);
        edit->setAlignment(Qt::AlignCenter);
        edit->setTag(ch);
        // edits_ has room for eight boxes, so this loop relies on Channels being at most 8.
        edits_[std::size_t(ch)] = edit;
    }
    btnOK = addButton("btnOK", QRect(90, FormHeight - 46, 100, 30), &TfmChNameList::btnOKClick);
    btnCancel = addButton("btnCancel", QRect(FormWidth - 190, FormHeight - 46, 100, 30),
                          &TfmChNameList::btnCancelClick);
}

EditBox* TfmChNameList::nameEdit(int ch) const {
    // A channel outside the range gives null instead of reading past edits_.
    return ch >= 0 && ch < ChannelLayout::Channels ? edits_[std::size_t(ch)] : nullptr;
}

void TfmChNameList::FormShow() {
    DialogShell::FormShow();
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        edits_[std::size_t(ch)]->setText(
            TextCodec::nameFromBytes(ChannelNames::current(services_, ch)));
}

void TfmChNameList::btnOKClick() {
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        EditBox* edit = edits_[std::size_t(ch)];
        // The conversion can shorten the typed text to the name size. Comparing bytes rather than
        // text skips a channel whose stored name already matches.
        const ChannelNames::Name typed = TextCodec::channelNameBytes(edit->text());
        if (typed == ChannelNames::current(services_, ch)) continue;
        // The box is made to show the name in the form it will be stored, for example a shortened
        // name, before the rename.
        edit->setText(TextCodec::nameFromBytes(typed));
        ChannelNames::rename(services_, ch, typed);
    }
    // The dialog is accepted only after all the renames, which run in channel order.
    accept();
}

void TfmChNameList::btnCancelClick() {
    reject();
}
