#pragma once
// A phone for the hub's tests and benchmark: a WebSocket client on 127.0.0.1 that answers the
// hub's pings with its own clock (the hub's, shifted), and plain HTTP requests. Every wait is
// bounded.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace phones {

struct HttpAnswer {
  int status = 0;  // 0: no answer (closed)
  std::string body;
  std::map<std::string, std::string> headers;  // by the name in lower case
};
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
HttpAnswer httpGet(std::uint16_t port, const std::string& target, const std::string& host,
                   std::size_t padding = 0, const HttpHeaders& headers = {});

struct PhoneOptions {
  std::string address = "127.0.0.1";  // the hub's
  std::string host;                   // the Host it is asked by; empty: ADDRESS:PORT
  std::string origin;                 // empty: http://ADDRESS:PORT
  double clockOffsetMs = 0;           // the phone's clock minus the hub's
  int doctoredPongs = 0;              // a doctored page: every so many pongs stamped 250 ms early
  std::string from;                   // the phone's own address; empty: any
};

class TestPhone {
 public:
  // Connects and upgrades; throws std::runtime_error when the hub refuses.
  explicit TestPhone(std::uint16_t port, PhoneOptions options = {});
  ~TestPhone();
  void send(const std::string& frame);
  void ping();                                 // a WebSocket ping frame
  void sendFragment(const std::string& text);  // a frame of a message that never ends
  // The next frame that is not a ping (pings are answered), or nullopt at the timeout or close.
  std::optional<std::string> receive(std::chrono::milliseconds timeout = std::chrono::seconds(2));
  // The next frame of this type, skipping others.
  std::optional<std::string> receive(const std::string& type,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(2));
  bool closedWithin(std::chrono::milliseconds timeout);  // the hub closed the connection
  double nowMs() const;  // the phone's clock, as performance.now() on a page

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The number in a JSON frame's field `name` ("seat":2 gives 2), or -1 when it holds none.
int jsonNumber(const std::string& frame, const std::string& name);
// The numbers of a field that holds a list of them ("seats":[0,2,0]); empty when there is none.
std::vector<int> jsonList(const std::string& frame, const std::string& name);
std::string jsonString(const std::string& frame, const std::string& name);

}  // namespace phones
