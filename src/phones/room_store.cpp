#include "phones/room_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "phones/message.h"

namespace phones {
namespace {

constexpr const char* firstLine = "letterhutsels room 1";

bool isToken(const std::string& text) {
  if (text.size() != tokenLength) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string text(const KeptRoom& room, std::chrono::system_clock::time_point now) {
  std::ostringstream out;
  out << firstLine << '\n'
      << "saved "
      << std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() << '\n'
      << "code " << room.key.code << '\n'
      << "secret " << room.key.secret << '\n';
  if (room.port != 0) out << "port " << room.port << '\n';
  for (const std::string& seat : room.tokens.seats)
    out << "seat " << (seat.empty() ? "-" : seat) << '\n';
  for (const std::string& ended : room.tokens.ended) out << "ended " << ended << '\n';
  return out.str();
}

bool makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string defaultRoomFile(std::uint16_t port) {
  const std::string name = "/letterhutsels/room-" + std::to_string(port);
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return state + name;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home + ("/.local/state" + name);
  return {};
}

std::optional<KeptRoom> loadRoom(const std::string& path,
                                 std::chrono::system_clock::time_point now) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line != firstLine) return std::nullopt;
  KeptRoom room{{""}, {}};
  long long saved = -1;
  std::size_t seat = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, value, rest;
    if (!(fields >> name >> value) || (fields >> rest)) return std::nullopt;
    if (name == "saved") {
      saved = std::atoll(value.c_str());
    } else if (name == "code" && isRoomCode(value)) {
      room.key.code = value;
    } else if (name == "secret" && isRoomSecret(value)) {
      room.key.secret = value;
    } else if (name == "port" && !value.empty() && value.size() <= 5 &&
               value.find_first_not_of("0123456789") == std::string::npos &&
               std::atoi(value.c_str()) <= 65535) {
      room.port = static_cast<std::uint16_t>(std::atoi(value.c_str()));
    } else if (name == "seat" && seat < seatCount && (value == "-" || isToken(value))) {
      room.tokens.seats[seat++] = value == "-" ? "" : value;
    } else if (name == "ended" && isToken(value) && room.tokens.ended.size() < maxEndedTokens) {
      room.tokens.ended.push_back(value);
    } else {
      return std::nullopt;
    }
  }
  const auto age = now - std::chrono::system_clock::time_point(std::chrono::seconds(saved));
  if (saved < 0 || age < std::chrono::seconds(0) || age > keptRoomLife) return std::nullopt;
  if (room.key.code.empty() || room.key.secret.empty() || seat != seatCount) return std::nullopt;
  return room;
}

bool saveRoom(const std::string& path, const KeptRoom& room,
              std::chrono::system_clock::time_point now) {
  if (path.empty() || !makeFolders(path)) return false;
  const std::string temporary = path + ".new";
  ::unlink(temporary.c_str());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string body = text(room, now);
  bool written = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
  written = ::fsync(fd) == 0 && written;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace phones
