#include "pulse_server.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio_capture.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool answers(const std::string& socketPath) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

void endProcess(pid_t& pid, int signal) {
  if (pid <= 0) return;
  ::kill(pid, signal);
  ::kill(pid, SIGCONT);  // a stopped process takes no signal but SIGKILL
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

PulseServer::PulseServer() {
  char folder[] = "/tmp/letterhutsels-pulse-XXXXXX";
  folder_ = mkdtemp(folder);
  std::ofstream(folder_ + "/client.conf") << "autospawn = no\n";
  start();
}

PulseServer::~PulseServer() {
  endProcess(recorder_, SIGKILL);
  kill();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// Its own HOME and runtime folder, so that nothing of a user's server is touched; root is allowed
// to run a server of its own this way.
void PulseServer::start() {
  pid_ =
      spawn({"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
             "--disable-shm=yes", "--log-target=stderr", "--log-level=info",
             "--load=module-null-sink sink_name=null format=float32le rate=48000 channels=1",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + folder_ + "/native"},
            folder_ + "/log");
  for (auto deadline = Clock::now() + 5s; pid_ > 0 && Clock::now() < deadline;
       std::this_thread::sleep_for(5ms))
    if ((running_ = answers(folder_ + "/native"))) return;
}

void PulseServer::kill() {
  endProcess(pid_, SIGKILL);
  running_ = false;
}

std::string PulseServer::log() const {
  std::ifstream file(folder_ + "/log");
  return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::string> PulseServer::environment() const {
  return {"PULSE_SERVER=unix:" + folder_ + "/native",
          "PULSE_CLIENTCONFIG=" + folder_ + "/client.conf", "HOME=" + folder_,
          "XDG_RUNTIME_DIR=" + folder_};
}

pid_t PulseServer::spawn(const std::vector<std::string>& arguments,
                         const std::string& output) const {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment();
  variables.push_back("PATH=" +
                      std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin"));
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test killed on its time limit takes its server along
    int null = open("/dev/null", O_RDONLY);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null < 0 || out < 0) _exit(127);
    dup2(null, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

std::string PulseServer::pactl(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"pactl"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  pid_t pid = spawn(command, folder_ + "/answer");
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || status != 0) return "";
  std::ifstream file(folder_ + "/answer");
  return {std::istreambuf_iterator<char>(file), {}};
}

bool PulseServer::hasStream(const std::string& name) const {
  return pactl({"list", "sink-inputs"}).find("application.name = \"" + name + "\"") !=
         std::string::npos;
}

bool PulseServer::hasClient(const std::string& name) const {
  return pactl({"list", "clients"}).find("application.name = \"" + name + "\"") !=
         std::string::npos;
}

int PulseServer::streamsEnded() const {
  std::string said = log();
  int ended = 0;
  for (auto at = said.find("Freeing input "); at != std::string::npos;
       at = said.find("Freeing input ", at + 1))
    ++ended;
  return ended;
}

bool PulseServer::sinkSettled() const {
  std::string sinks = pactl({"list", "sinks"});
  auto at = sinks.find("Latency: ");
  return at != std::string::npos && std::stol(sinks.substr(at + 9)) < 50000;
}

void PulseServer::stop() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PulseServer::proceed() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void PulseServer::restart() {
  kill();
  start();
}

bool PulseServer::startRecording() {
  recorder_ = spawn({"parec", "--raw", "--device=null.monitor", "--format=float32le",
                     "--rate=48000", "--channels=1", "--latency-msec=10"},
                    folder_ + "/recording");
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
       std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    if (sinkSettled()) return true;
  return false;
}

std::vector<float> PulseServer::takeRecording() {
  endProcess(recorder_, SIGINT);
  return samplesIn(folder_ + "/recording");
}
