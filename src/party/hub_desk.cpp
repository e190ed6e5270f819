#include "party/hub_desk.h"

#include "phones/qr_code.h"

HubDesk::HubDesk(phones::Hub& hub)
    : hub_(hub), card_{phones::qrHalfBlocks(hub.joinUrl()), hub.address(), hub.roomCode()} {}
