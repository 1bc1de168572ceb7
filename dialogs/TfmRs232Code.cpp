/*
 * Builds the Chinese RS-232 help window, giving it its own object name and title.
 */
#include "dialogs/TfmRs232Code.h"

TfmRs232Code* fmRs232Code = nullptr;

TfmRs232Code::TfmRs232Code(QWidget* parent)
    : Rs232HelpWindow(Rs232CodeTable::Language::Chinese, "fmRs232Code",
                      QString::fromUtf8("232通讯协议控制代码"), parent) {}
