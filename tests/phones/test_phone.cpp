#include <utility>  // before Asio: Boost 1.74 with C++20 on GCC 12 needs it first

#include "test_phone.h"

#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace phones {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

// Runs `io` until `done` or the timeout; false at the timeout, with what was pending cancelled.
template <typename Stream>
bool runUntil(net::io_context& io, Stream& stream, const bool& done,
              std::chrono::milliseconds timeout) {
  io.restart();
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!done && std::chrono::steady_clock::now() < end) io.run_one_until(end);
  if (done) return true;
  beast::get_lowest_layer(stream).cancel();
  io.restart();
  io.run_for(std::chrono::milliseconds(200));
  return false;
}

}  // namespace

HttpAnswer httpGet(std::uint16_t port, const std::string& target, const std::string& host,
                   std::size_t padding, const HttpHeaders& headers) {
  net::io_context io;
  beast::tcp_stream stream(io);
  stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  http::request<http::empty_body> request{http::verb::get, target, 11};
  request.set(http::field::host, host);
  if (padding) request.set("X-Padding", std::string(padding, 'x'));
  for (const auto& [name, value] : headers) request.set(name, value);
  http::write(stream, request);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  bool done = false;
  beast::error_code error;
  http::async_read(stream, buffer, response, [&](beast::error_code e, std::size_t) {
    error = e;
    done = true;
  });
  if (!runUntil(io, stream, done, std::chrono::seconds(3)) || error) return {};
  HttpAnswer answer{static_cast<int>(response.result_int()), response.body(), {}};
  for (const auto& field : response) {
    std::string name(field.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    answer.headers[name] = std::string(field.value());
  }
  return answer;
}

struct TestPhone::Impl {
  net::io_context io;
  websocket::stream<beast::tcp_stream> ws{io};
  beast::flat_buffer buffer;
  double offsetMs = 0;
  int doctoredPongs = 0, pongs = 0;
  bool open = true;

  bool reading = false, done = false;
  beast::error_code error;

  // One frame, or nullopt at the timeout or close. A read that times out stays pending for the
  // next call: cancelling it would break the stream.
  std::optional<std::string> read(std::chrono::steady_clock::time_point end) {
    if (!open) return std::nullopt;
    if (!reading) {
      reading = true;
      ws.async_read(buffer, [this](beast::error_code e, std::size_t) {
        error = e;
        done = true;
        reading = false;
      });
    }
    io.restart();
    while (!done && std::chrono::steady_clock::now() < end) io.run_one_until(end);
    if (!std::exchange(done, false)) return std::nullopt;
    if (error) {
      open = false;
      return std::nullopt;
    }
    std::string frame = beast::buffers_to_string(buffer.data());
    buffer.consume(buffer.size());
    return frame;
  }
};

TestPhone::TestPhone(std::uint16_t port, PhoneOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->offsetMs = options.clockOffsetMs;
  impl_->doctoredPongs = options.doctoredPongs;
  const std::string right = options.address + ":" + std::to_string(port);
  const std::string host = options.host.empty() ? right : options.host;
  const std::string origin = options.origin.empty() ? "http://" + right : options.origin;
  auto& socket = beast::get_lowest_layer(impl_->ws).socket();
  if (!options.from.empty()) {
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(net::ip::make_address(options.from), 0));
  }
  beast::get_lowest_layer(impl_->ws).connect(
      tcp::endpoint(net::ip::make_address(options.address), port));
  beast::get_lowest_layer(impl_->ws).socket().set_option(tcp::no_delay(true));
  impl_->ws.set_option(websocket::stream_base::decorator(
      [origin](websocket::request_type& r) { r.set(http::field::origin, origin); }));
  bool done = false;
  beast::error_code error;
  impl_->ws.async_handshake(host, "/ws", [&](beast::error_code e) {
    error = e;
    done = true;
  });
  if (!runUntil(impl_->io, impl_->ws, done, std::chrono::seconds(3)) || error)
    throw std::runtime_error("refused: " + error.message());
  impl_->ws.text(true);
}

TestPhone::~TestPhone() {
  beast::error_code ignored;
  beast::get_lowest_layer(impl_->ws).socket().close(ignored);
}

double TestPhone::nowMs() const {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(since).count() + impl_->offsetMs;
}

void TestPhone::send(const std::string& frame) {
  beast::error_code ignored;
  impl_->ws.write(net::buffer(frame), ignored);
}

void TestPhone::ping() {
  beast::error_code ignored;
  impl_->ws.ping({}, ignored);
}

void TestPhone::sendFragment(const std::string& text) {
  beast::error_code ignored;
  impl_->ws.write_some(false, net::buffer(text), ignored);
}

std::optional<std::string> TestPhone::receive(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    auto frame = impl_->read(end);
    if (!frame || jsonString(*frame, "type") != "ping") return frame;
    const bool doctored = impl_->doctoredPongs > 0 && ++impl_->pongs % impl_->doctoredPongs == 0;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f", nowMs() - (doctored ? 250 : 0));
    send("pong " + std::to_string(jsonNumber(*frame, "id")) + " " + stamp);
  }
}

std::optional<std::string> TestPhone::receive(const std::string& type,
                                              std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (auto frame = receive(std::chrono::duration_cast<std::chrono::milliseconds>(
             end - std::chrono::steady_clock::now()))) {
    if (jsonString(*frame, "type") == type) return frame;
  }
  return std::nullopt;
}

bool TestPhone::closedWithin(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (impl_->open && std::chrono::steady_clock::now() < end)
    receive(std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now()));
  return !impl_->open;
}

int jsonNumber(const std::string& frame, const std::string& name) {
  std::size_t at = frame.find("\"" + name + "\":");
  if (at == std::string::npos) return -1;
  at += name.size() + 3;
  if (at >= frame.size() || frame[at] < '0' || frame[at] > '9') return -1;  // not a number
  return std::atoi(frame.c_str() + at);
}

std::vector<int> jsonList(const std::string& frame, const std::string& name) {
  std::size_t at = frame.find("\"" + name + "\":[");
  if (at == std::string::npos) return {};
  std::vector<int> list;
  const char* next = frame.c_str() + at + name.size() + 4;
  while (*next >= '0' && *next <= '9') {
    char* end = nullptr;
    list.push_back(static_cast<int>(std::strtol(next, &end, 10)));
    next = *end == ',' ? end + 1 : end;
  }
  return list;
}

std::string jsonString(const std::string& frame, const std::string& name) {
  std::size_t at = frame.find("\"" + name + "\":\"");
  if (at == std::string::npos) return "";
  at += name.size() + 4;
  return frame.substr(at, frame.find('"', at) - at);
}

}  // namespace phones
