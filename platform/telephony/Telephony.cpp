/*
 * Ending a call only emits Dropped with the call; nothing is deleted here.
 */
#include "platform/telephony/Telephony.h"

void TTelephonyCall::Drop() { emit Dropped(this); }
