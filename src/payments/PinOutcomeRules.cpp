/*
 * A request that cannot have reached the terminal is NotSent whatever the answer; otherwise only a
 * refusal, or an approval at the asked amount, is definite.
 */
#include "payments/PinOutcomeRules.h"

TPinPaymentVerdict PinPaymentVerdict(bool mayHaveReachedTerminal, TPinTerminalAnswer answer, bool amountAsAsked)
{
    if (!mayHaveReachedTerminal)
        return TPinPaymentVerdict::NotSent;
    switch (answer) {
    case TPinTerminalAnswer::Approved:
        return amountAsAsked ? TPinPaymentVerdict::Paid : TPinPaymentVerdict::Unknown;
    case TPinTerminalAnswer::Refused:
        return TPinPaymentVerdict::Refused;
    case TPinTerminalAnswer::None:
        break;
    }
    return TPinPaymentVerdict::Unknown;
}
