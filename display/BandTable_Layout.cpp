// BandTable: window creation and layout.
#include "display/BandTable.h"

#include <algorithm>

// Runs once, guarded by created_. Only rows below channelNumber_ get the type names, which are
// appended to their existing items, and each row then selects index 1.
void BandTable::CreateWnd() {
    if (created_) return;
    created_ = true;
    typeNames_ = rules_.typeNames;
    bypassCaption_ = rules_.bypassCaption;
    for (int i = 0; i < channelNumber_; ++i) {
        BandRow& r = at(i);
        r.typeItems.insert(r.typeItems.end(), typeNames_.begin(), typeNames_.end());
        selectType(r, 1);
    }
    shown(-1);
}

// Only stores the size; RePaint lays out when it differs from the last laid-out size.
void BandTable::setSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void BandTable::RePaint() {
    // An unchanged size leaves everything as it is.
    if (width_ == laidOutWidth_ && height_ == laidOutHeight_) return;
    laidOutWidth_ = width_;
    laidOutHeight_ = height_;
    CreateWnd(); // filling the lists needs the window
    if (rules_.simpleLayout) {
        placeSimple(true);
        for (int i = 0; i < channelNumber_; ++i)
            selectType(at(i), 0);
        shown(-1);
        return;
    }
    // Needs at least one row in rows_.
    normalColor_ = rows_[0].editColor;
    placeControls(false);
    for (int i = 0; i < channelNumber_; ++i) {
        BandRow& r = at(i);
        // Replaces the items, dropping the ones CreateWnd appended. typeIndex is reset to -1
        // before index 0 is selected.
        r.typeItems = typeNames_;
        r.typeIndex = -1;
        selectType(r, 0);
        r.bypassCaption = bypassCaption_;
    }
    shown(-1);
}

void BandTable::placeControls(bool atConstruction) {
    const int titleHeight = titleVisable_ ? 13 : 0;
    // 68 pixels are reserved, and the rest is split into five columns. Example: width 568 gives cw
    // 100, so the edits start at 40, 148 and 256, the list at 364 and the button at 478.
    columnWidth_ = (width_ - 68) / 5;
    // Example: height 216, topBottomSpace_ 20, a visible title and 4 channels give (216 − 20 − 13
    // − 16) / 4 = 41.
    rowHeight_ = (height_ - topBottomSpace_ - titleHeight - 16) / std::max(channelNumber_, 1);
    const int cw = columnWidth_;
    captionRects_.assign(captions_.size(), {});
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        const int n = static_cast<int>(i);
        captionRects_[i] =
            n == 0 ? BandRect{atConstruction ? 8 : 12, topBottomSpace_, 20, rowHeight_}
                   : BandRect{8 * n + (n - 1) * cw + 33, topBottomSpace_, cw - 15, rowHeight_};
    }
    constexpr int l0 = 12 + 20; // left edge plus width of the row-number label
    const int editWidth = updownVisable_ ? cw - 20 : cw;
    for (int i = 0; i < rowCount(); ++i) {
        BandRow& r = at(i);
        // Rows past channelNumber_ move to HiddenTop, except during construction.
        const bool inUse = atConstruction || i < channelNumber_;
        r.visible = inUse;
        const int labelTop = inUse ? topBottomSpace_ + titleHeight + rowHeight_ * i + 8 : HiddenTop;
        const int top = inUse ? labelTop - 1 : HiddenTop;
        r.label = {12, labelTop, 20, LabelHeight};
        r.frequencyEdit = {l0 + 8, top, editWidth, EditHeight};
        r.qEdit = {l0 + cw + 16, top, editWidth, EditHeight};
        r.gainEdit = {l0 + 2 * cw + 24, top, editWidth, EditHeight};
        r.typeList = {l0 + 3 * cw + 32, top, cw + 8, rowHeight_};
        r.bypassButton = {l0 + 4 * cw + 46, top, cw - 14, EditHeight};
    }
}

void BandTable::placeSimple(bool relayout) {
    const int n = std::max(channelNumber_, 1);
    // 84 pixels are reserved, and height is shared by n + 1 rows, one of them for the captions.
    // Example: height 280 and 4 channels give (280 − 4 − 30) / 5 = 49, so row 0's label sits at
    // 66.
    columnWidth_ = (width_ - 84) / 5;
    rowHeight_ = (height_ - n - 30) / (n + 1);
    const int cw = columnWidth_;
    const int rh = rowHeight_;
    // Up to four channels in a relayout fix the label and spinner heights at 18.
    const bool few = relayout && channelNumber_ <= 4;
    captionRects_.assign(captions_.size(), {});
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        const int c = static_cast<int>(i);
        captionRects_[i] =
            c == 0 ? BandRect{8, 15, 20, rh} : BandRect{12 * c + (c - 1) * cw + 33, 15, cw, rh};
    }
    constexpr int l0 = 8 + 20;
    for (int i = 0; i < rowCount(); ++i) {
        BandRow& r = at(i);
        const bool inUse = !relayout || i < channelNumber_;
        r.visible = inUse;
        const int labelTop = inUse ? rh + i * (rh + 2) + 17 : HiddenTop;
        const int top = inUse ? labelTop - 1 : HiddenTop;
        r.label = {8, labelTop, 20, few ? 18 : rh - 2};
        // The frequency edit uses labelTop, while the other controls sit one pixel higher.
        r.frequencyEdit = {l0 + 12, labelTop, cw, rh};
        r.qEdit = {l0 + cw + 24, top, cw, rh};
        r.gainEdit = {l0 + 2 * cw + 36, top, cw, rh};
        r.typeList = {l0 + 3 * cw + 48, top, cw, rh};
        r.bypassButton = {l0 + 4 * cw + 60, top, cw - 20, rh};
        const int spinHeight = few ? 18 : rh - 1;
        auto spin = [&](const BandRect& e) {
            // Each spinner is 20 pixels wide, inside its edit's right edge and 2 pixels below its
            // top.
            return BandRect{e.left + e.width - 22, e.top + 2, 20, spinHeight};
        };
        r.frequencySpin = spin(r.frequencyEdit);
        r.qSpin = spin(r.qEdit);
        r.gainSpin = spin(r.gainEdit);
    }
}
