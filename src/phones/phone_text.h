#pragma once
// What the hub tells a phone: one JSON object a frame, its "type" saying which.
//   {"type":"seat","seat":S,"token":T}      the phone's seat (0: watches) and its token; with
//                                           "why":"freed" when the host has just freed its seat
//   {"type":"state",...}                    the phase as the big screen shows it, and the seats
//   {"type":"ping","id":N}                  answer with "pong N STAMP"
//   {"type":"late"}                         another player buzzed first
//   {"type":"refused","reason":R}           R "code" (wrong), "wait" (too many wrong from here),
//                                           "paused" (typed codes refused a while), "full",
//                                           "message"
//   {"type":"ended"}                        the program ends; the page may look for it again
//   {"type":"clock","offset":MS}            to a viewer: its clock minus the hub's, milliseconds
#include <array>
#include <cstdint>
#include <string>

#include "phones/hub.h"

namespace phones {

std::string seatText(int seat, const std::string& token, const char* why = nullptr);
std::string stateText(const Phase& phase, const std::array<Seat, 3>& seats, int spectators);
std::string pingText(std::uint32_t id);
std::string lateText();
std::string refusedText(const char* reason);
std::string endedText();
std::string clockText(double offsetMs);

}  // namespace phones
