// Frames between the scripted app module and the test that drives it: a
// 4-byte little-endian length, then one value of the standard encoding.
#pragma once

#include <winsock2.h>

#include <optional>

#include "engine/codec/value.h"

namespace quillet::test {

// Connects to 127.0.0.1:port; INVALID_SOCKET on failure.
SOCKET connectLoopback(int port);
bool sendFrame(SOCKET socket, const codec::Value& value);
// Blocks for the next frame; nothing when the connection ends or breaks.
std::optional<codec::Value> receiveFrame(SOCKET socket);

}  // namespace quillet::test
