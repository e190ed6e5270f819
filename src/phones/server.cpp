// The Hub: the hub's core under one lock, and the HTTP and WebSocket server (Boost.Beast) on a
// thread of its own. The game thread only ever takes that lock for a few steps of plain data; the
// network thread never holds it across a read or a write. With no phone connected the thread
// waits for a connection and nothing else: no timer runs.
#include <utility>  // before Asio: Boost 1.74 with C++20 on GCC 12 needs it first

#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <pthread.h>
#include <sys/resource.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "phones/door.h"
#include "phones/hub.h"
#include "phones/hub_core.h"
#include "phones/net_address.h"
#include "phones/phone_page.h"
#include "phones/phone_text.h"
#include "phones/rate_limit.h"
#include "phones/room_code.h"
#include "phones/room_store.h"
#include "phones/screen_feed.h"

namespace phones {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

constexpr std::size_t maxRequestHeader = 2048;
constexpr int maxRequestsPerConnection = 8;
constexpr Clock::duration idleRequestTimeout = 2s;  // between two requests of one connection
constexpr std::size_t maxQueuedFrames = 32;  // to one phone; a phone that far behind is cut off
constexpr int maxBadFrames = 8;
constexpr double framesPerSecond = 60, frameBurst = 60;
// Bytes one connection may send: a page's requests and a phone's frames stay far below.
constexpr double readBurst = 16384, readPerSecond = 4096;
constexpr int quickPings = 16;  // at first, to find the quickest ways soon
constexpr Clock::duration quickPingInterval = 50ms;
constexpr Clock::duration pingInterval = 2s;
constexpr Clock::duration acceptPause = 100ms;  // when the process has no descriptor left

std::string randomToken() {
  static thread_local std::random_device device;
  std::string token;
  for (std::size_t i = 0; i < tokenLength; i += 8) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
    token += part;
  }
  return token;
}

// What one connection may send. Every byte counts, so that frames of every kind spend it: a
// flood of pings or of empty continuation frames as much as one of messages. A connection that
// has spent it is read no further, and `spent` is called once to close it.
class ReadBudget {
 public:
  std::function<void()> spent;

 private:
  friend class beast::rate_policy_access;
  std::size_t available_read_bytes() const noexcept {
    return over_ ? 0 : std::numeric_limits<std::size_t>::max();
  }
  std::size_t available_write_bytes() const noexcept {
    return std::numeric_limits<std::size_t>::max();
  }
  void transfer_read_bytes(std::size_t n) noexcept {
    if (over_ || bytes_.spend(static_cast<double>(n), Clock::now())) return;
    over_ = true;
    if (spent) spent();
  }
  void transfer_write_bytes(std::size_t) noexcept {}
  void on_timer() noexcept {}

  TokenBucket bytes_{readBurst, readPerSecond};
  bool over_ = false;
};

using Stream = beast::basic_stream<tcp, net::any_io_executor, ReadBudget>;

// A handler's work under a guard: a fault in it ends that connection alone and is told once,
// instead of escaping to the hub's thread with the connection left standing.
template <class Session, class Work>
auto guarded(std::shared_ptr<Session> self, Work work) {
  return [self = std::move(self), work = std::move(work)](auto... args) {
    try {
      work(*self, args...);
    } catch (const std::exception& error) {
      self->fault(error.what());
    }
  };
}

void tellFault(const char* where, const char* what) {
  std::fprintf(stderr, "letterhutsels: fout in %s, verbinding gesloten: %s\n", where, what);
}

struct WebSocketSession;

struct HubState {
  // Before the io_context, so that they outlast it: the sessions it still holds at its end
  // count themselves out here, and leave the door.
  Door door;
  std::mutex sessionsLock;
  std::condition_variable sessionGone;
  int liveSessions = 0;

  net::io_context io{1};
  std::function<void()> wake;
  HubOptions options;
  std::string host;  // hostOf the hub: the only Host (and Origin's host) accepted
  std::uint16_t boundPort = 0;
  tcp::acceptor acceptor{io};
  std::thread thread;

  mutable std::mutex lock;  // guards core and feed
  HubCore core;
  ScreenFeed feed;

  // Network thread only.
  std::map<ConnectionId, std::weak_ptr<WebSocketSession>> sessions;
  ConnectionId nextId = 1;
  AddressLimits limits;
  net::steady_timer settleTimer{io}, acceptTimer{io};
  int spareDescriptor = -1;  // given up to refuse a connection when no other is left
  std::atomic<bool> flushPosted{false}, screenPosted{false};
  std::atomic<int> viewers{0};  // sessions that view: without one, a new screen wakes nobody

  HubState(HubOptions o, std::function<void()> w, std::optional<KeptRoom> kept)
      : wake(std::move(w)),
        options(std::move(o)),
        core(kept ? kept->key : newRoomKey(), randomToken) {
    if (kept) core.restoreSeats(kept->tokens);
  }

  void accept();
  void refuseOne();
  void flush();  // sends what the core gives out, arms the race's timer, wakes the game
  void postFlush();
  void keepRoom();     // writes the room's file, when there is one; under the lock
  void sayFarewell();  // every phone is told the game has ended, and let go
  void postScreen();   // the viewers catch up with the feed
};

}  // namespace

struct Hub::State : HubState {
  using HubState::HubState;
};

namespace {

// A connection for the page: a few plain GET requests, or one upgrade to the WebSocket.
struct HttpSession : std::enable_shared_from_this<HttpSession> {
  HttpSession(HubState& s, tcp::socket socket, std::string from)
      : state(s), stream(std::move(socket)), address(std::move(from)) {}
  ~HttpSession() {
    if (ticket) state.door.leave(*ticket);
  }
  void start(Door::Ticket t);
  void read();
  void answer();
  void send(http::response<http::string_body> response);
  void fault(const char* what);
  void shut();
  void drop() { shut(); }

  HubState& state;
  Stream stream;
  std::string address;
  std::optional<Door::Ticket> ticket;  // given on to the WebSocket on an upgrade
  beast::flat_buffer buffer{maxRequestHeader};
  std::optional<http::request_parser<http::empty_body>> parser;
  int requests = 0;
  bool keepAlive = false, upgraded = false;
};

struct WebSocketSession : std::enable_shared_from_this<WebSocketSession> {
  WebSocketSession(HubState& s, Stream stream, ConnectionId i, std::string from,
                   std::optional<Door::Ticket> t)
      : state(s),
        ws(std::move(stream)),
        id(i),
        address(std::move(from)),
        ticket(t),
        joinTimer(s.io),
        pingTimer(s.io),
        paceTimer(s.io) {
    std::lock_guard guard(state.sessionsLock);
    ++state.liveSessions;
  }
  ~WebSocketSession() {
    if (ticket) state.door.leave(*ticket);
    std::lock_guard guard(state.sessionsLock);
    --state.liveSessions;
    state.sessionGone.notify_all();
  }

  void start(http::request<http::empty_body> request);
  void read();
  void received();
  void queue(std::string text);
  void write();
  void close(websocket::close_code code);
  void finishClose();
  void ping();
  void fault(const char* what);
  void drop();
  void forget();
  void leaveDoor();
  void catchUp();

  HubState& state;
  websocket::stream<Stream> ws;
  ConnectionId id;
  std::string address;
  std::optional<Door::Ticket> ticket;  // while not joined
  beast::flat_buffer buffer;
  net::steady_timer joinTimer, pingTimer, paceTimer;
  TokenBucket pace{frameBurst, framesPerSecond};
  std::deque<std::string> frames;  // the front one is being written
  bool writing = false, closing = false, closeSent = false, joined = false, pinging = false;
  bool viewer = false;
  ViewerSeen seen;  // a viewer's: what it has been sent of the big screen
  websocket::close_code closeCode = websocket::close_code::normal;
  int badFrames = 0, pings = 0;
};

http::response<http::string_body> plain(http::status status, unsigned version, const char* text) {
  http::response<http::string_body> response{status, version};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = text;
  return response;
}

// Closes the connection at once: what it sends is not read any more.
template <class Session>
void cutOffWhenSpent(Stream& stream, const std::shared_ptr<Session>& session) {
  stream.rate_policy().spent = [weak = std::weak_ptr<Session>(session), &io = session->state.io] {
    net::post(io, [weak] {
      if (auto s = weak.lock()) s->drop();
    });
  };
}

void HttpSession::start(Door::Ticket t) {
  ticket = t;
  cutOffWhenSpent(stream, shared_from_this());
  read();
}

void HttpSession::read() {
  parser.emplace();
  parser->header_limit(maxRequestHeader);
  parser->body_limit(0);
  // A connection that asks nothing, or asks slowly, is closed: the 5 s of a join for the first
  // request, and soon after an answer, since a browser that wants more asks at once.
  stream.expires_after(
      requests == 0 ? Clock::duration(state.options.joinTimeout)
                    : std::min<Clock::duration>(state.options.joinTimeout, idleRequestTimeout));
  http::async_read(
      stream, buffer, *parser,
      guarded(shared_from_this(), [](HttpSession& self, beast::error_code error, std::size_t) {
        if (!error) return self.answer();
        self.shut();
      }));
}

void HttpSession::shut() {
  if (upgraded) return;  // the WebSocket has the stream now
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream.close();
}

void HttpSession::fault(const char* what) {
  tellFault("een verzoek om de pagina", what);
  shut();
}

// The phone's page and the viewer's: the only files served.
const PageFile* pageFile(std::string_view path) {
  for (auto page : {phonePage(), viewerPage()})
    for (const PageFile& file : page)
      if (file.path == path) return &file;
  return nullptr;
}

bool hostOk(const HubState& state, beast::string_view host) {
  return host == beast::string_view(state.host);
}

// PREFIX followed by what a page may carry to join with: four letters (right or not, the page is
// told so when it joins) or the secret, in either case.
bool isKeyPath(std::string_view target, std::string_view prefix) {
  if (!target.starts_with(prefix)) return false;
  std::string key(target.substr(prefix.size()));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return isTypedCode(key) || isRoomSecret(key);
}

// Whether a request's Accept-Encoding takes gzip: the token, and no q of zero for it.
bool acceptsGzip(std::string_view accepted) {
  while (!accepted.empty()) {
    std::size_t comma = accepted.find(',');
    std::string_view item = accepted.substr(0, comma);
    accepted.remove_prefix(comma == std::string_view::npos ? accepted.size() : comma + 1);
    while (item.starts_with(' ')) item.remove_prefix(1);
    std::string_view name = item.substr(0, item.find_first_of("; "));
    if (!beast::iequals(beast::string_view(name.data(), name.size()), "gzip")) continue;
    std::size_t q = item.find("q=");
    if (q == std::string_view::npos) return true;
    std::string_view value = item.substr(q + 2);
    value = value.substr(0, value.find_first_of("; "));
    return value.find_first_not_of("0.") != std::string_view::npos;
  }
  return false;
}

// A file of the page: gzipped where the browser takes it, and kept by the browser, asked again
// each time with its tag, so that an unchanged page costs a few bytes.
http::response<http::string_body> pageResponse(const HubState& state, const PageFile& file,
                                               const http::request<http::empty_body>& request) {
  const bool unchanged =
      request[http::field::if_none_match] == beast::string_view(file.tag.data(), file.tag.size());
  http::response<http::string_body> response{
      unchanged ? http::status::not_modified : http::status::ok, request.version()};
  response.set(http::field::content_type, beast::string_view(file.type.data(), file.type.size()));
  response.set(http::field::cache_control, "no-cache");
  response.set(http::field::etag, beast::string_view(file.tag.data(), file.tag.size()));
  response.set(http::field::vary, "Accept-Encoding");
  response.set("Content-Security-Policy",
               "default-src 'self'; img-src data:; connect-src 'self' ws://" + state.host +
                   "; frame-ancestors 'none'");
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Referrer-Policy", "no-referrer");
  if (unchanged) return response;
  const beast::string_view accepted = request[http::field::accept_encoding];
  const bool gzip = acceptsGzip({accepted.data(), accepted.size()});
  if (gzip) response.set(http::field::content_encoding, "gzip");
  response.body() = std::string(gzip ? file.gzipped : file.body);
  return response;
}

void HttpSession::answer() {
  http::request<http::empty_body> request = parser->release();
  const unsigned version = request.version();
  keepAlive = request.keep_alive();
  if (!hostOk(state, request[http::field::host]))
    return send(plain(http::status::misdirected_request, version, "Onbekend adres\n"));
  if (request.method() != http::verb::get)
    return send(plain(http::status::method_not_allowed, version, "Alleen GET\n"));
  std::string_view target(request.target().data(), request.target().size());
  if (target == "/ws") {
    // The page of this hub only: another site's page in the phone's browser may not connect.
    if (!websocket::is_upgrade(request) ||
        request[http::field::origin] != beast::string_view("http://" + state.host))
      return send(plain(http::status::forbidden, version, "Geen toegang\n"));
    ConnectionId id = state.nextId++;
    upgraded = true;
    auto session = std::make_shared<WebSocketSession>(
        state, std::move(stream), id, std::move(address), std::exchange(ticket, {}));
    state.sessions[id] = session;
    return session->start(std::move(request));
  }
  // The page itself at /, and at /J/CODE or /J/SECRET from a link or the QR code (the page reads
  // that from its address); the viewer's at /scherm, and at /scherm/CODE likewise.
  std::string_view path = target;
  if (target == "/" || isKeyPath(target, "/J/")) path = "/index.html";
  if (target == "/scherm" || isKeyPath(target, "/scherm/")) path = "/viewer.html";
  if (const PageFile* file = pageFile(path)) return send(pageResponse(state, *file, request));
  send(plain(http::status::not_found, version, "Niet gevonden\n"));
}

void HttpSession::send(http::response<http::string_body> response) {
  response.set(http::field::server, "letterhutsels");
  response.keep_alive(
      keepAlive && ++requests < maxRequestsPerConnection &&
      (response.result() == http::status::ok || response.result() == http::status::not_modified));
  response.prepare_payload();
  auto message = std::make_shared<http::response<http::string_body>>(std::move(response));
  http::async_write(stream, *message,
                    guarded(shared_from_this(),
                            [message](HttpSession& self, beast::error_code error, std::size_t) {
                              if (error || !message->keep_alive()) return self.shut();
                              self.read();
                            }));
}

void WebSocketSession::start(http::request<http::empty_body> request) {
  cutOffWhenSpent(beast::get_lowest_layer(ws), shared_from_this());
  if (ticket)
    state.door.redirect(*ticket, [weak = weak_from_this()] {
      if (auto s = weak.lock()) s->close(websocket::close_code::try_again_later);
    });
  beast::get_lowest_layer(ws).expires_never();
  {
    std::lock_guard guard(state.lock);
    state.core.connect(id, address);
  }
  websocket::stream_base::timeout timeout =
      websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeout.handshake_timeout = state.options.joinTimeout;
  ws.set_option(timeout);
  ws.read_message_max(maxMessageSize);
  ws.text(true);
  joinTimer.expires_after(state.options.joinTimeout);
  joinTimer.async_wait(
      guarded(shared_from_this(), [](WebSocketSession& self, beast::error_code error) {
        if (!error && !self.joined) self.close(websocket::close_code::policy_error);
      }));
  ws.async_accept(request,
                  guarded(shared_from_this(), [](WebSocketSession& self, beast::error_code error) {
                    if (error) return self.close(websocket::close_code::protocol_error);
                    self.read();
                  }));
}

void WebSocketSession::read() {
  if (closing) return;
  // A phone sends a few frames a second; one that sends more is read no faster than this, and
  // the rest waits in its own connection, not in the hub.
  Clock::duration wait = pace.wait(Clock::now());
  if (wait > Clock::duration{}) {
    paceTimer.expires_after(wait);
    return paceTimer.async_wait(
        guarded(shared_from_this(), [](WebSocketSession& self, beast::error_code error) {
          if (!error) self.read();
        }));
  }
  pace.take(Clock::now());
  ws.async_read(buffer, guarded(shared_from_this(),
                                [](WebSocketSession& self, beast::error_code error, std::size_t) {
                                  if (error)
                                    return self.close(error == websocket::error::message_too_big
                                                          ? websocket::close_code::too_big
                                                          : websocket::close_code::protocol_error);
                                  self.received();
                                  self.read();
                                }));
}

void WebSocketSession::received() {
  std::string frame = beast::buffers_to_string(buffer.data());
  buffer.consume(buffer.size());
  HubCore::Received result = HubCore::Received::notAMessage;
  if (ws.got_text()) {
    std::lock_guard guard(state.lock);
    result = state.core.receive(id, frame, Clock::now());
    joined = state.core.joined(id);
    if (!viewer && state.core.viewing(id)) {
      viewer = true;
      ++state.viewers;
    }
  }
  switch (result) {
    case HubCore::Received::accepted:
      if (joined && !std::exchange(pinging, true)) ping();
      break;
    case HubCore::Received::dropped:
      break;
    case HubCore::Received::wrongCode:
      queue(refusedText("code"));
      break;
    case HubCore::Received::codeWait:
      queue(refusedText("wait"));
      close(websocket::close_code::policy_error);
      break;
    case HubCore::Received::codesPaused:
      queue(refusedText("paused"));
      break;
    case HubCore::Received::full:
      queue(refusedText("full"));
      close(websocket::close_code::try_again_later);
      break;
    case HubCore::Received::notAMessage:
    case HubCore::Received::notJoined:
      queue(refusedText("message"));
      if (++badFrames >= maxBadFrames) close(websocket::close_code::policy_error);
      break;
  }
  if (joined) {
    joinTimer.cancel();
    leaveDoor();
  }
  state.flush();
  if (viewer) catchUp();
}

// A viewer is sent the newest screen once what it was sent before has gone out, never a queue of
// screens: one that reads slowly skips the states between.
void WebSocketSession::catchUp() {
  if (closing || writing || !frames.empty()) return;
  std::vector<std::string> catching;
  {
    std::lock_guard guard(state.lock);
    catching = state.feed.catchUp(seen, Clock::now());
  }
  for (std::string& frame : catching) queue(std::move(frame));
}

void WebSocketSession::leaveDoor() {
  if (ticket) state.door.leave(*std::exchange(ticket, {}));
}

void WebSocketSession::ping() {
  if (closing) return;
  std::string frame;
  {
    std::lock_guard guard(state.lock);
    frame = state.core.ping(id, Clock::now());
  }
  queue(std::move(frame));
  pingTimer.expires_after(++pings < quickPings ? quickPingInterval : pingInterval);
  pingTimer.async_wait(
      guarded(shared_from_this(), [](WebSocketSession& self, beast::error_code error) {
        if (!error) self.ping();
      }));
}

void WebSocketSession::queue(std::string text) {
  if (closing) return;
  // A newer state makes an older one that still waits pointless.
  if (text.starts_with(R"({"type":"state")")) {
    for (std::size_t i = writing ? 1 : 0; i < frames.size(); ++i)
      if (frames[i].starts_with(R"({"type":"state")")) {
        frames[i] = std::move(text);
        return;
      }
  }
  if (frames.size() >= maxQueuedFrames) return close(websocket::close_code::try_again_later);
  frames.push_back(std::move(text));
  write();
}

void WebSocketSession::write() {
  if (writing) return;
  if (frames.empty() || closeSent) {
    if (closing) finishClose();
    return;
  }
  writing = true;
  ws.async_write(
      net::buffer(frames.front()),
      guarded(shared_from_this(), [](WebSocketSession& self, beast::error_code error, std::size_t) {
        self.writing = false;
        if (error) {
          self.frames.clear();
          self.close(websocket::close_code::going_away);
        } else {
          self.frames.pop_front();
        }
        self.write();
        if (self.viewer) self.catchUp();
      }));
}

// Ends the connection and forgets it; its seat is kept for its token. What was queued (a
// refusal) still goes out first, then the close, all within a second.
void WebSocketSession::close(websocket::close_code code) {
  if (closing) return;
  closeCode = code;
  forget();
  state.flush();
  beast::get_lowest_layer(ws).expires_after(1s);
  write();
}

// Stops its timers and takes it out of the hub: its seat shows away.
void WebSocketSession::forget() {
  closing = true;
  joinTimer.cancel();
  pingTimer.cancel();
  paceTimer.cancel();
  state.sessions.erase(id);
  leaveDoor();
  if (std::exchange(viewer, false)) --state.viewers;
  std::lock_guard guard(state.lock);
  state.core.disconnect(id);
}

void WebSocketSession::finishClose() {
  if (std::exchange(closeSent, true)) return;
  auto done = [self = shared_from_this()](beast::error_code) {
    beast::get_lowest_layer(self->ws).close();
  };
  if (!ws.is_open()) return done({});
  ws.async_close(closeCode, done);
}

void WebSocketSession::fault(const char* what) {
  if (!closeSent) tellFault("een telefoonverbinding", what);
  drop();
}

// The connection goes now, with nothing that could fail again: its seat shows away, and the
// others hear of it with the next flush.
void WebSocketSession::drop() {
  if (std::exchange(closeSent, true)) return;
  forget();
  beast::get_lowest_layer(ws).close();
  state.postFlush();
}

}  // namespace

void HubState::accept() {
  acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error == net::error::operation_aborted) return;
    if (error == net::error::no_descriptors || error.value() == ENFILE) {
      // Waiting is better than spinning: descriptors come back as connections end.
      refuseOne();
      acceptTimer.expires_after(acceptPause);
      return acceptTimer.async_wait([this](beast::error_code e) {
        if (!e) accept();
      });
    }
    if (!error) {
      beast::error_code ignored;
      auto peer = socket.remote_endpoint(ignored);
      std::string from = ignored ? std::string() : peer.address().to_string();
      if (!ignored && limits.admitConnection(from, Clock::now())) {
        socket.set_option(tcp::no_delay(true), ignored);
        auto session = std::make_shared<HttpSession>(*this, std::move(socket), from);
        auto ticket = door.enter(from, [weak = std::weak_ptr<HttpSession>(session)] {
          if (auto s = weak.lock()) s->shut();
        });
        if (ticket) session->start(*ticket);
      }
    }
    accept();
  });
}

// The spare descriptor makes room to take one waiting connection off the queue and close it, so
// that its phone hears no and tries again, rather than hanging.
void HubState::refuseOne() {
  if (spareDescriptor < 0) return;
  ::close(spareDescriptor);
  beast::error_code ignored;
  tcp::socket refused = acceptor.accept(ignored);
  refused.close(ignored);
  spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void HubState::postFlush() {
  if (!flushPosted.exchange(true)) net::post(io, [this] { flush(); });
}

void HubState::keepRoom() {
  if (options.roomFile.empty()) return;
  saveRoom(options.roomFile, {core.room(), core.seating().tokens(), boundPort},
           std::chrono::system_clock::now());
}

void HubState::postScreen() {
  if (viewers == 0 || screenPosted.exchange(true)) return;
  net::post(io, [this] {
    screenPosted = false;
    std::vector<std::shared_ptr<WebSocketSession>> viewers;
    for (auto& entry : sessions)
      if (auto s = entry.second.lock(); s && s->viewer) viewers.push_back(s);
    for (auto& s : viewers) s->catchUp();
  });
}

void HubState::flush() {
  flushPosted = false;
  std::vector<Outgoing> out;
  std::optional<Clock::time_point> deadline;
  bool wakeGame = false;
  {
    std::lock_guard guard(lock);
    core.settle(Clock::now());
    out = core.takeOutgoing();
    deadline = core.deadline();
    wakeGame = core.takeWake();
    if (core.takeRoomChanged()) keepRoom();
  }
  for (Outgoing& o : out) {
    if (o.to != 0) {
      auto session = sessions.find(o.to);
      if (session != sessions.end())
        if (auto s = session->second.lock()) s->queue(std::move(o.text));
      continue;
    }
    std::vector<std::shared_ptr<WebSocketSession>> everyone;
    for (auto& entry : sessions)
      if (auto s = entry.second.lock(); s && s->joined && !s->viewer) everyone.push_back(s);
    for (auto& s : everyone) s->queue(o.text);
  }
  if (deadline) {
    settleTimer.expires_at(*deadline);
    settleTimer.async_wait([this](beast::error_code error) {
      if (!error) flush();
    });
  }
  if (wakeGame && wake) wake();
}

// Every connection costs a descriptor; the soft limit is often far below what is allowed.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

namespace {

// Listens on the port, or says why not; the acceptor is closed first, for another try.
beast::error_code listenOn(tcp::acceptor& acceptor, const net::ip::address_v4& ip,
                           std::uint16_t port) {
  beast::error_code error, ignored;
  tcp::endpoint endpoint(ip, port);
  acceptor.close(ignored);
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(16, error);
  return error;
}

}  // namespace

Hub::Hub(HubOptions options, std::function<void()> wake) {
  std::optional<KeptRoom> kept;
  if (!options.roomFile.empty())
    kept = loadRoom(options.roomFile, std::chrono::system_clock::now());
  const std::uint16_t keptPort = kept ? kept->port : 0;
  state_ = std::make_unique<State>(std::move(options), std::move(wake), std::move(kept));
  State& s = *state_;
  raiseDescriptorLimit();
  std::string address =
      s.options.bindAddress.empty() ? defaultRouteAddress() : s.options.bindAddress;
  beast::error_code error;
  auto ip = net::ip::make_address_v4(address, error);
  if (error) throw std::runtime_error("geen geldig IPv4-adres voor de telefoons: " + address);
  const int first = s.options.port;
  int tried = 1;
  // The kept room's phones look where it was, if that is one of the ports it may take.
  if (keptPort > first && keptPort < first + s.options.portsToTry)
    error = listenOn(s.acceptor, ip, keptPort);
  if (keptPort <= first || keptPort >= first + s.options.portsToTry || error)
    error = listenOn(s.acceptor, ip, s.options.port);
  while (error == net::error::address_in_use && tried < s.options.portsToTry &&
         first + tried <= 65535)
    error = listenOn(s.acceptor, ip, static_cast<std::uint16_t>(first + tried++));
  if (error)
    throw std::runtime_error("de telefoons kunnen niet verbinden op " + address + ":" +
                             std::to_string(first) +
                             (tried > 1 ? " tot " + std::to_string(first + tried - 1) : "") + " (" +
                             error.message() + "); kies een andere poort met --phones=POORT");
  s.boundPort = s.acceptor.local_endpoint().port();
  s.host = hostOf(address, s.boundPort);
  s.spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    std::lock_guard guard(s.lock);
    s.keepRoom();
  }
  s.accept();
  s.thread = std::thread([&s] {
    pthread_setname_np(pthread_self(), "phones");
    // The sessions guard their own handlers; what escapes is a fault of the hub's own timers,
    // told, and the hub goes on with the phones.
    while (true) {
      try {
        s.io.run();
        return;
      } catch (const std::exception& error) {
        tellFault("de telefoons", error.what());
      }
    }
  });
}

void HubState::sayFarewell() {
  beast::error_code ignored;
  acceptor.close(ignored);
  settleTimer.cancel();
  acceptTimer.cancel();
  std::vector<std::shared_ptr<WebSocketSession>> everyone;
  for (auto& entry : sessions)
    if (auto s = entry.second.lock()) everyone.push_back(s);
  for (auto& s : everyone) {
    if (s->joined) s->queue(endedText());
    s->close(websocket::close_code::going_away);
  }
}

// The phones hear that the game has ended rather than find it gone; a phone that cannot take the
// news within a second is left behind.
Hub::~Hub() {
  State& s = *state_;
  net::post(s.io, [&s] { s.sayFarewell(); });
  {
    std::unique_lock guard(s.sessionsLock);
    s.sessionGone.wait_for(guard, 1s, [&s] { return s.liveSessions == 0; });
  }
  s.io.stop();
  s.thread.join();
  if (s.spareDescriptor >= 0) ::close(s.spareDescriptor);
  std::lock_guard guard(s.lock);
  s.keepRoom();  // the time it was last used: a restart within hours finds it
}

std::string Hub::joinUrl() const {
  std::lock_guard guard(state_->lock);
  return "HTTP://" + state_->host + "/J/" + state_->core.room().secret;
}

std::string Hub::address() const {
  return "http://" + state_->host + "/";
}

std::string Hub::viewerAddress() const {
  return address() + "scherm";
}

std::string Hub::roomCode() const {
  std::lock_guard guard(state_->lock);
  return state_->core.roomCode();
}

void Hub::newRoom() {
  {
    std::lock_guard guard(state_->lock);
    state_->core.setRoom(newRoomKey());
  }
  state_->postFlush();
}

bool Hub::typedCodesPaused() const {
  std::lock_guard guard(state_->lock);
  return state_->core.typedCodesPaused(Clock::now());
}

std::array<Seat, 3> Hub::seats() const {
  std::lock_guard guard(state_->lock);
  return state_->core.seats();
}

int Hub::spectators() const {
  std::lock_guard guard(state_->lock);
  return state_->core.seating().spectators();
}

void Hub::freeSeat(int player) {
  {
    std::lock_guard guard(state_->lock);
    state_->core.freeSeat(player);
  }
  state_->postFlush();
}

bool Hub::anyPhoneConnected() const {
  std::lock_guard guard(state_->lock);
  return state_->core.seating().connected() > 0;
}

void Hub::publish(const Phase& phase) {
  bool changed;
  {
    std::lock_guard guard(state_->lock);
    changed = state_->core.publish(phase);
  }
  if (changed) state_->postFlush();
}

void Hub::show(const ScreenCells& cells, CursorState cursor, bool monochrome, double seconds) {
  bool changed;
  {
    std::lock_guard guard(state_->lock);
    changed = state_->feed.show(cells, cursor, monochrome, seconds, Clock::now());
  }
  if (changed) state_->postScreen();
}

void Hub::playNote(Clock::time_point start, double hz, double seconds) {
  {
    std::lock_guard guard(state_->lock);
    state_->feed.play({start, hz, seconds});
  }
  state_->postScreen();
}

void Hub::takeKeys(std::vector<std::string>& keys) {
  buzzDeadline();  // what is due by now comes with these keys
  std::lock_guard guard(state_->lock);
  state_->core.takeKeys(keys);
}

bool Hub::keepKeyboardBuzz(const std::string& key, Clock::time_point arrival) {
  bool kept;
  {
    std::lock_guard guard(state_->lock);
    kept = state_->core.keepKeyboardBuzz(key, arrival);
  }
  if (kept) state_->postFlush();
  return kept;
}

std::optional<Clock::time_point> Hub::buzzDeadline() {
  std::optional<Clock::time_point> due;
  bool settled = false;
  {
    std::lock_guard guard(state_->lock);
    const Clock::time_point now = Clock::now();
    if (auto next = state_->core.deadline(); next && *next <= now) {
      state_->core.settle(now);
      settled = true;
    }
    due = state_->core.verdictDue();
  }
  if (settled) state_->postFlush();  // the late ones hear it; the hub's timer follows
  return due;
}

}  // namespace phones
