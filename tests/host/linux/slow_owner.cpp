// A CLIPBOARD owner that keeps its requestors waiting, as a hung or a very
// slow program does. It takes the selection, prints "owned" and serves until
// it is killed:
//   slow_owner silent         never answers a request;
//   slow_owner trickle <ms>   offers image/png and sends a small PNG through
//                             INCR one byte at a time, each piece <ms> after
//                             the requestor took the last one: never silent
//                             for long, but a transfer takes minutes;
//   slow_owner switch <n>     offers the text "copied before the image"; when
//                             the n-th request for its TARGETS comes, another
//                             owner takes the clipboard first, offering
//                             image/png and answering every target with the
//                             PNG (as xclip does), and then the old owner
//                             answers that request with its text targets:
//                             whoever goes on to ask for the text gets it
//                             from the new owner.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/host/linux/clipboard_owner.h"

namespace {

// A 1 x 1 PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
    0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

int main(int argc, char** argv) {
  const auto png =
      std::make_shared<const std::vector<unsigned char>>(std::begin(kPng), std::end(kPng));
  if (argc == 3 && std::strcmp(argv[1], "switch") == 0) {
    const int switchAt = std::atoi(argv[2]);
    quillet::test::ClipboardOwner owner;
    if (!owner.isConnected()) return 1;
    const char text[] = "copied before the image";
    if (!owner.offer({{"UTF8_STRING", std::make_shared<const std::vector<unsigned char>>(
                                          text, text + sizeof text - 1)}}))
      return 1;
    int targetRequests = 0;
    owner.beforeAnswer([&](const std::string& target) {
      if (target != "TARGETS" || ++targetRequests != switchAt) return;
      owner.offer({{"image/png", png}});
      owner.answerUnofferedWith(png);
    });
    std::printf("owned\n");
    std::fflush(stdout);
    for (;;) {
      owner.waitForWork(std::chrono::milliseconds(1000));
      owner.serve();
    }
  }
  const bool trickling = argc == 3 && std::strcmp(argv[1], "trickle") == 0;
  if (!trickling && !(argc == 2 && std::strcmp(argv[1], "silent") == 0)) return 2;
  const std::chrono::milliseconds interval(trickling ? std::atoi(argv[2]) : 0);
  quillet::test::ClipboardOwner owner({.pieceBytes = 1, .pieceDelay = interval});
  if (!owner.isConnected()) return 1;
  if (!owner.offer({{"image/png", png}})) return 1;
  std::printf("owned\n");
  std::fflush(stdout);
  if (!trickling)
    for (;;) pause();
  for (;;) {
    owner.waitForWork(std::chrono::milliseconds(1000));
    owner.serve();
  }
}
