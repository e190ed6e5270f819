#pragma once
// The hub as the join screen sees it: the join card, made once, and the seats as they are now.
#include "phones/hub.h"
#include "shell/join_screen.h"

class HubDesk : public JoinDesk {
 public:
  explicit HubDesk(phones::Hub& hub);

  const JoinCard& card() const override { return card_; }
  SeatsNow seatsNow() const override { return {hub_.seats(), hub_.spectators()}; }
  void freeSeat(int player) override { hub_.freeSeat(player); }

 private:
  phones::Hub& hub_;
  JoinCard card_;
};
