/*
 * Each time-out yields a re-send below the limit, then silent waits, then a give-up. A long wait
 * that is over gives up at once.
 */
#include "device/links/ResendRule.h"

ResendRule::Action ResendRule::timeout(int maxResends, LongWait longWait) {
    if (longWait == LongWait::Over) {
        resendCount_ = 0;
        silentWaits_ = 0;
        return Action::GiveUp;
    }
    if (resendCount_ < maxResends) {
        ++resendCount_;
        silentWaits_ = 0;
        return Action::Resend;
    }
    // A running long wait never gives up here; only Over ends it.
    if (longWait == LongWait::Running) return Action::Wait;
    if (silentWaits_ < silentLimit_) {
        ++silentWaits_;
        return Action::Wait;
    }
    resendCount_ = 0;
    return Action::GiveUp;
}
