#pragma once
// A private PulseAudio server for tests and benchmarks: a null sink at the speaker's own format,
// a socket in a temporary folder, no autospawn, no session bus; stopped by its process id. What
// the program plays is recorded from the sink's monitor.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class PulseServer {
 public:
  // Starts the server and waits until it answers on its socket.
  PulseServer();
  // Kills the server and a recording still running, and removes the folder.
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // The server answers; why not otherwise (its log).
  bool running() const { return running_; }
  pid_t pid() const { return pid_; }  // the server's process, for what it costs
  std::string log() const;

  // For a client process: the variables that send its sound here and nowhere else.
  std::vector<std::string> environment() const;

  // Whether a stream of the application named `name` plays on the server (asks pactl).
  bool hasStream(const std::string& name) const;
  // Whether the application named `name` is connected to the server, with a stream or without.
  bool hasClient(const std::string& name) const;
  // How many streams have ended since the server last started (its log tells): a stream that
  // came and went between two looks at hasStream is counted too.
  int streamsEnded() const;
  // A fresh null sink sleeps for up to two seconds before it serves its first stream at that
  // stream's latency: true once it does (its latency under 50 ms).
  bool sinkSettled() const;

  void stop();     // SIGSTOP: the server hangs, its socket open
  void proceed();  // SIGCONT
  void restart();  // killed, then started again on the same socket

  // Records the sink's monitor from now, as 48 kHz float samples, until takeRecording; returns
  // once the sink serves at the recorder's low latency (false if it does not within 5 s). The
  // recorder keeps it so while it runs, with or without a stream.
  bool startRecording();
  std::vector<float> takeRecording();

 private:
  void start();
  void kill();
  std::string pactl(const std::vector<std::string>& arguments) const;  // its output
  pid_t spawn(const std::vector<std::string>& arguments, const std::string& output) const;

  std::string folder_;
  pid_t pid_ = -1;
  pid_t recorder_ = -1;
  bool running_ = false;
};
