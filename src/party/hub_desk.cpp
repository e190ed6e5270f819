/*
 * Keeps a hub's join card ready, and makes it anew in card() once the hub's room code has changed.
 */
#include "party/hub_desk.h"

#include "phones/qr_code.h"

namespace {

JoinCard cardOf(const phones::Hub& hub) {
  return {phones::qrHalfBlocks(hub.joinUrl()), hub.address(), hub.roomCode()};
}

}  // namespace

HubDesk::HubDesk(phones::Hub& hub) : hub_(hub), card_(cardOf(hub)) {}

const JoinCard& HubDesk::card() const {
  if (card_.code != hub_.roomCode()) card_ = cardOf(hub_);
  return card_;
}
