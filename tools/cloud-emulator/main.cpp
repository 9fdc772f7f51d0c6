// cloud-emulator: the local stand-in for the cloud services Quillet talks to
// (realtime database, storage, authentication, Google's OAuth token
// endpoint). See README.md beside this file.
#include <malloc.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <iostream>
#include <thread>

#include "tools/cloud-emulator/emulator.h"

int main(int argc, char** argv) {
  std::string error;
  std::optional<emulator::EmulatorOptions> options = emulator::parseOptions(argc, argv, &error);
  if (!options) {
    std::fputs(error.c_str(), stderr);
    return 2;
  }

  // Every connection has a thread of its own (an event stream holds it), and
  // glibc would give each new thread a fresh arena that grows a page at a time
  // and shrinks again when freed: the first snapshot of a large node, built in
  // a new stream's thread, took three to six times as long as the same
  // snapshot for a GET on a reused connection. One arena is warm for all of
  // them; the database serialises its work under one lock anyway.
  mallopt(M_ARENA_MAX, 1);

  // SIGINT and SIGTERM are taken by one thread that stops the server; every
  // other thread (all started later) inherits the block. A peer that goes
  // away must not kill the process through SIGPIPE.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    emulator::Emulator server(*options);
    // run() returns as soon as stop() has stopped the server, while stop()
    // still shuts the open connections down: the server is destroyed only
    // once stop() has returned.
    std::atomic<bool> stopping{false};
    std::promise<void> stopped;
    std::future<void> stopDone = stopped.get_future();
    std::thread([&server, &stopping, &stopped, stopSignals] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      stopping = true;
      server.stop();
      stopped.set_value();
    }).detach();
    // The first line is what the test support (and a developer) waits for.
    std::cout << "listening on " << server.baseUrl() << "\n";
    if (!server.caFile().empty()) std::cout << "ca file: " << server.caFile().string() << "\n";
    std::cout << std::flush;
    server.run();
    if (stopping) stopDone.wait();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cloud-emulator: %s\n", e.what());
    return 1;
  }
  return 0;
}
