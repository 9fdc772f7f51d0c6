// A CLIPBOARD owner that keeps its requestors waiting, as a hung or a very
// slow program does, or that answers them as careless or hostile programs
// do. It takes the selection, prints "owned" and serves until it is killed:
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
//                             from the new owner;
//   slow_owner mute-image <text>
//                             offers image/png and the text as UTF8_STRING,
//                             and answers TARGETS and the text but never the
//                             image (its converter hangs);
//   slow_owner wide <items> whole|incr
//                             offers UTF8_STRING as a 32-bit property of
//                             <items> items of "abcd", in one property or
//                             through INCR one item a piece, its size claimed
//                             in bytes on the wire (4 an item);
//   slow_owner unsized <bytes>
//                             offers UTF8_STRING, <bytes> times "x", through
//                             INCR in pieces of 1000 bytes, claiming no size;
//   slow_owner text-as <target> <type> <hex>
//                             offers only <target>, answered with the type
//                             <type> and the bytes of <hex>;
//   slow_owner many <n>       lists <n> targets in TARGETS: made-up ones,
//                             image/png (a small PNG) and two atoms that name
//                             nothing.
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/linux/clipboard_owner.h"

namespace {

using quillet::test::ClipboardOwner;
using Bytes = std::shared_ptr<const std::vector<unsigned char>>;

// A 1 x 1 PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
    0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

Bytes bytesOf(const std::string& text) {
  return std::make_shared<const std::vector<unsigned char>>(text.begin(), text.end());
}

Bytes fromHex(const char* hex) {
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2)
    bytes.push_back(
        static_cast<unsigned char>(std::strtoul(std::string(hex + i, 2).c_str(), nullptr, 16)));
  return std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
}

// Says it owns the clipboard, then serves for good.
[[noreturn]] void serve(ClipboardOwner& owner) {
  std::printf("owned\n");
  std::fflush(stdout);
  for (;;) {
    owner.waitForWork(std::chrono::milliseconds(1000));
    owner.serve();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Bytes png =
      std::make_shared<const std::vector<unsigned char>>(std::begin(kPng), std::end(kPng));
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 3 && mode == "switch") {
    const int switchAt = std::atoi(argv[2]);
    ClipboardOwner owner;
    if (!owner.isConnected()) return 1;
    if (!owner.offer({{"UTF8_STRING", bytesOf("copied before the image")}})) return 1;
    int targetRequests = 0;
    owner.beforeAnswer([&](const std::string& target) {
      if (target != "TARGETS" || ++targetRequests != switchAt) return;
      owner.offer({{"image/png", png}});
      owner.answerUnofferedWith(png);
    });
    serve(owner);
  }
  if (argc == 3 && mode == "mute-image") {
    ClipboardOwner owner;
    if (!owner.isConnected()) return 1;
    if (!owner.offer({{.name = "image/png", .data = png, .answered = false},
                      {"UTF8_STRING", bytesOf(argv[2])}}))
      return 1;
    serve(owner);
  }
  if (argc == 4 && mode == "wide") {
    std::string items;
    for (int i = std::atoi(argv[2]); i > 0; --i) items += "abcd";
    ClipboardOwner owner({.pieceBytes = std::strcmp(argv[3], "incr") == 0 ? 4u : 0u});
    if (!owner.isConnected()) return 1;
    if (!owner.offer({{.name = "UTF8_STRING", .data = bytesOf(items), .format = 32}})) return 1;
    serve(owner);
  }
  if (argc == 3 && mode == "unsized") {
    ClipboardOwner owner({.pieceBytes = 1000, .claimSize = false});
    if (!owner.isConnected()) return 1;
    if (!owner.offer({{"UTF8_STRING", bytesOf(std::string(std::atoi(argv[2]), 'x'))}})) return 1;
    serve(owner);
  }
  if (argc == 5 && mode == "text-as") {
    ClipboardOwner owner;
    if (!owner.isConnected()) return 1;
    if (!owner.offer({{.name = argv[2], .data = fromHex(argv[4]), .type = argv[3]}})) return 1;
    serve(owner);
  }
  if (argc == 3 && mode == "many") {
    ClipboardOwner owner;
    if (!owner.isConnected()) return 1;
    // TARGETS itself, the made-up ones, the PNG and the two that name nothing.
    const int madeUp = std::atoi(argv[2]) - 4;
    std::vector<ClipboardOwner::Target> targets;
    const Bytes nothing = bytesOf("");
    for (int i = 0; i < madeUp; ++i)
      targets.push_back({"application/x-made-up-" + std::to_string(i), nothing});
    targets.push_back({"image/png", png});
    owner.alsoList({0x1ffffff0, 0x1ffffff1});
    if (!owner.offer(std::move(targets))) return 1;
    serve(owner);
  }
  const bool trickling = argc == 3 && mode == "trickle";
  if (!trickling && !(argc == 2 && mode == "silent")) return 2;
  const std::chrono::milliseconds interval(trickling ? std::atoi(argv[2]) : 0);
  ClipboardOwner owner({.pieceBytes = 1, .pieceDelay = interval});
  if (!owner.isConnected()) return 1;
  if (!owner.offer({{"image/png", png}})) return 1;
  if (!trickling) {
    std::printf("owned\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  serve(owner);
}
