#include "device/links/ResendRule.h"

ResendRule::Action ResendRule::timeout(int maxResends, bool longWait) {
    if (longWait) {
        resendCount_ = 0;
        silentWaits_ = 0;
        return Action::GiveUp;
    }
    if (resendCount_ < maxResends) {
        ++resendCount_;
        silentWaits_ = 0;
        return Action::Resend;
    }
    if (silentWaits_ < silentLimit_) {
        ++silentWaits_;
        return Action::Wait;
    }
    resendCount_ = 0;
    return Action::GiveUp;
}
