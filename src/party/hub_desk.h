#pragma once
// The hub as the join screen sees it: the join card, made again when the code changes, and the
// seats as they are now.
#include "phones/hub.h"
#include "shell/join_screen.h"

class HubDesk : public JoinDesk {
 public:
  explicit HubDesk(phones::Hub& hub);

  const JoinCard& card() const override;
  SeatsNow seatsNow() const override {
    return {hub_.seats(), hub_.spectators(), hub_.roomCode(), hub_.typedCodesPaused()};
  }
  void freeSeat(int player) override { hub_.freeSeat(player); }
  void newRoom() override { hub_.newRoom(); }

 private:
  phones::Hub& hub_;
  mutable JoinCard card_;
};
