#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

#include "console/cp437.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int otherColor = -2;  // a direct RGB colour, which the program never sends

int paletteNumber(const VTermColor& color) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color))
    return ansi::defaultColor;
  if (VTERM_COLOR_IS_INDEXED(&color)) return color.indexed.idx;
  return otherColor;
}

// The program's whole environment: only what the launch asks for, and silence from the sound
// device unless a test chooses a driver.
std::vector<std::string> environmentOf(const Launch& launch) {
  std::map<std::string, std::string> variables{{"LANG", launch.locale},
                                               {"SDL_AUDIODRIVER", "dummy"}};
  if (launch.term) variables["TERM"] = *launch.term;
  for (const auto& entry : launch.environment) {
    auto equals = entry.find('=');
    variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  return environment;
}

// Writes to the terminal's side, waiting (at most a second each time) while its buffer is full.
void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0 && fd >= 0) {
    ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, 1000) <= 0) return;
      continue;
    }
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// In the forked child: forks the program's process, which returns to be started, and stays as its
// shell, which tells its pid through `pidOut`, waits for it and ends with its status.
void startAsAJob(int terminal, int pidOut) {
  pid_t program = fork();
  if (program == 0) {
    ::signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
    setpgid(0, 0);
    tcsetpgrp(terminal, getpid());
    ::signal(SIGTTOU, SIG_DFL);
    return;
  }
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTOU}) ::signal(signal, SIG_IGN);
  setpgid(program, program);
  [[maybe_unused]] ssize_t told = write(pidOut, &program, sizeof program);
  int raw = 0;
  while (waitpid(program, &raw, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace

const VTermScreenCallbacks PtyTerminal::screenCallbacks = [] {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = PtyTerminal::onTermProp;
  return callbacks;
}();

const VTermParserCallbacks PtyTerminal::unrecognised = [] {
  VTermParserCallbacks callbacks{};
  callbacks.csi = PtyTerminal::onUnrecognisedCsi;
  return callbacks;
}();

PtyTerminal::PtyTerminal(const Launch& launch)
    : rows_(launch.rows),
      columns_(launch.columns),
      honoursResizeRequests_(launch.honoursResizeRequests) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);  // see send()
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &modesBefore_);
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  errorPipe_ = errorPipe[0];

  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vtermScreen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(vtermScreen_, 1);
  vterm_screen_set_callbacks(vtermScreen_, &screenCallbacks, this);
  vterm_screen_set_unrecognised_fallbacks(vtermScreen_, &unrecognised, this);
  vterm_screen_reset(vtermScreen_, 1);
  vterm_output_set_callback(vterm_, onOutput, this);

  // Everything the child needs is made before fork: after it only exec-safe calls.
  std::vector<std::string> environment = environmentOf(launch);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{launch.program};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);

  int pidPipe[2];
  if (pipe2(pidPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  waited_ = pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(launch.stdinIsTerminal ? slave_ : null, STDIN_FILENO);
    dup2(launch.stdoutIsTerminal ? slave_ : null, STDOUT_FILENO);
    dup2(errorPipe[1], STDERR_FILENO);
    if (launch.jobControl) startAsAJob(slave_, pidPipe[1]);
    close_range(3, ~0U, 0);  // what the test runner left open would count against the limits
    for (int fd : launch.closedDescriptors) close(fd);
    for (int signal : launch.ignoredSignals) ::signal(signal, SIG_IGN);
    for (auto [resource, value] : launch.limits) {
      rlimit limit{value, value};
      setrlimit(resource, &limit);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pidPipe[1]);
  if (launch.jobControl && read(pidPipe[0], &pid_, sizeof pid_) != sizeof pid_)
    throw std::runtime_error("the job did not start");
  close(pidPipe[0]);
  close(errorPipe[1]);
  close(null);
}

PtyTerminal::~PtyTerminal() {
  if (!status_) {
    kill(pid_, SIGKILL);
    waitpid(waited_, nullptr, 0);
  }
  for (int fd : {master_, slave_, errorPipe_})
    if (fd >= 0) close(fd);
  vterm_free(vterm_);
}

int PtyTerminal::onTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto* terminal = static_cast<PtyTerminal*>(self);
  if (prop == VTERM_PROP_CURSORVISIBLE) terminal->cursorVisible_ = value->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) terminal->alternateScreen_ = value->boolean;
  return 1;
}

int PtyTerminal::onUnrecognisedCsi(const char* leader, const long args[], int argcount, const char*,
                                   char command, void* self) {
  auto* terminal = static_cast<PtyTerminal*>(self);
  if (leader || command != 't' || argcount != 3 || CSI_ARG(args[0]) != 8) return 0;
  if (terminal->honoursResizeRequests_)
    terminal->requestedSize_ = {static_cast<int>(CSI_ARG(args[1])),
                                static_cast<int>(CSI_ARG(args[2]))};
  return 1;
}

// The terminal's own answers (keys, replies to queries) go to the program.
void PtyTerminal::onOutput(const char* bytes, size_t length, void* self) {
  writeAll(static_cast<PtyTerminal*>(self)->master_, bytes, length);
}

bool PtyTerminal::pump(std::chrono::milliseconds timeout) {
  pollfd watched[] = {{master_, POLLIN, 0}, {errorPipe_, POLLIN, 0}};
  if (poll(watched, 2, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[4096];
  bool any = false;
  if (watched[0].revents & POLLIN) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      lastArrival_ = Clock::now();
      output_.append(buffer, static_cast<std::size_t>(n));
      vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
      if (requestedSize_) resize(requestedSize_->first, requestedSize_->second);
      requestedSize_.reset();
      any = true;
    }
  }
  if (watched[1].revents & (POLLIN | POLLHUP)) {
    ssize_t n = read(errorPipe_, buffer, sizeof buffer);
    if (n > 0) {
      errors_.append(buffer, static_cast<std::size_t>(n));
      any = true;
    } else {
      close(errorPipe_);
      errorPipe_ = -1;
    }
  }
  return any;
}

bool PtyTerminal::waitFor(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!condition()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return false;
    pump(std::min(left, 10ms));
  }
  return true;
}

bool PtyTerminal::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return waitFor([&] { return screen().find(text) != std::string::npos; }, timeout);
}

bool PtyTerminal::waitForTextAt(int row, int column, std::string_view text,
                                std::chrono::milliseconds timeout) {
  int length = static_cast<int>(cellCount(text));
  return waitFor([&] { return this->text(row, column, length) == text; }, timeout);
}

void PtyTerminal::settle(std::chrono::milliseconds duration) {
  waitFor([] { return false; }, duration);
}

std::size_t PtyTerminal::cellCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

Cell PtyTerminal::cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vtermScreen_, {row - 1, column - 1}, &cell);
  std::string text(cell.chars[0] == 0 ? 1 : 0, ' ');  // an empty cell shows a blank
  for (std::uint32_t c : cell.chars) {
    if (c == 0 || c == static_cast<std::uint32_t>(-1)) break;  // -1: the right half of a wide one
    appendUtf8(text, static_cast<char32_t>(c));
  }
  return {text,
          paletteNumber(cell.fg),
          paletteNumber(cell.bg),
          cell.attrs.bold != 0,
          cell.attrs.underline != 0,
          cell.attrs.blink != 0,
          cell.attrs.reverse != 0};
}

std::vector<Cell> PtyTerminal::cells() const {
  std::vector<Cell> all;
  for (int row = 1; row <= rows_; ++row)
    for (int column = 1; column <= columns_; ++column) all.push_back(cell(row, column));
  return all;
}

std::vector<std::string> PtyTerminal::cellTexts() const {
  std::vector<std::string> texts;
  for (const Cell& c : cells())
    texts.push_back(c.text + " " + std::to_string(c.foreground) + "/" +
                    std::to_string(c.background) + (c.bold ? "b" : "") + (c.underline ? "u" : "") +
                    (c.blink ? "k" : "") + (c.reverse ? "r" : ""));
  return texts;
}

std::string PtyTerminal::text(int row, int column, int length) const {
  std::string s;
  for (int c = column; c < column + length && c <= columns_; ++c) s += cell(row, c).text;
  return s;
}

std::string PtyTerminal::row(int row) const {
  return text(row, 1, columns_);
}

std::string PtyTerminal::screen() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) s += row(r) + "\n";
  return s;
}

// Writes as the program reads, and meanwhile takes in what it draws: a long paste must not leave
// both sides waiting on each other's full buffer. Gives up once the program has read nothing for
// the default timeout (it ended, or it hangs: the test's checks then tell).
void PtyTerminal::send(std::string_view bytes) {
  auto lastProgress = Clock::now();
  while (!bytes.empty() && master_ >= 0) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      lastProgress = Clock::now();
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return;
    if (Clock::now() - lastProgress > defaultTimeout) return;
    pollfd out{master_, POLLOUT, 0};
    poll(&out, 1, 10);
    pump(0ms);
  }
}

void PtyTerminal::press(VTermKey key) {
  vterm_keyboard_key(vterm_, key, VTERM_MOD_NONE);
}

void PtyTerminal::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::signal(int signal) {
  kill(pid_, signal);
}

void PtyTerminal::holdOutput(bool held) {
  tcflow(slave_, held ? TCOOFF : TCOON);
}

void PtyTerminal::hangUp() {
  close(master_);
  master_ = -1;
}

std::optional<int> PtyTerminal::waitForExit(std::chrono::milliseconds timeout) {
  auto ended = [&] {
    int raw = 0;
    if (!status_ && waitpid(waited_, &raw, WNOHANG) == waited_)
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_.has_value();
  };
  waitFor(ended, timeout);
  if (status_)
    while (pump(0ms)) {
    }  // what it wrote last
  return status_;
}

long PtyTerminal::writeCalls() const {
  std::string pid = std::to_string(pid_);
  std::ifstream io("/proc/" + pid + "/task/" + pid + "/io");
  for (std::string line; std::getline(io, line);)
    if (line.starts_with("syscw: ")) return std::stol(line.substr(7));
  return -1;
}

bool PtyTerminal::modesRestored() const {
  termios now{};
  return tcgetattr(slave_, &now) == 0 && sameModes(modesBefore_, now);
}
