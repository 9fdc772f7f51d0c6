/*
 * Carries codec values over a blocking loopback TCP connection as frames: a 4-byte little-endian
 * length, then the encoded message. sendFrame and receiveFrame build on sendAll and receiveAll,
 * which loop because one send or recv may move fewer bytes than asked. connectLoopback starts
 * Winsock itself before making the socket.
 */
#include "tests/host/windows/programs/frame_socket.h"

#include <ws2tcpip.h>

#include "engine/codec/standard_codec.h"

namespace quillet::test {

namespace {

bool sendAll(SOCKET socket, const char* data, std::size_t size) {
  while (size > 0) {
    // Each call moves at most 1 << 20 (1,048,576) bytes, so the count always fits the int that
    // send takes; a short send resumes where it stopped.
    const int sent = send(socket, data, int(size < (1u << 20) ? size : (1u << 20)), 0);
    if (sent <= 0) return false;
    data += sent;
    size -= std::size_t(sent);
  }
  return true;
}

bool receiveAll(SOCKET socket, char* data, std::size_t size) {
  while (size > 0) {
    const int got = recv(socket, data, int(size < (1u << 20) ? size : (1u << 20)), 0);
    // 0 means the peer closed and a negative value an error; both fail the whole read.
    if (got <= 0) return false;
    data += got;
    size -= std::size_t(got);
  }
  return true;
}

}  // namespace

SOCKET connectLoopback(int port) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return INVALID_SOCKET;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(u_short(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

bool sendFrame(SOCKET socket, const codec::Value& value) {
  const codec::Bytes bytes = codec::encodeMessage(value);
  const std::uint32_t size = std::uint32_t(bytes.size());
  // A size of 300 (0x12C) gives the header bytes 2C 01 00 00.
  const char header[4] = {char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
  return sendAll(socket, header, 4) &&
         sendAll(socket, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::optional<codec::Value> receiveFrame(SOCKET socket) {
  unsigned char header[4];
  if (!receiveAll(socket, reinterpret_cast<char*>(header), 4)) return std::nullopt;
  // header[3] is widened first, so shifting it by 24 cannot overflow the int the other bytes are
  // promoted to.
  const std::uint32_t size =
      header[0] | (header[1] << 8) | (header[2] << 16) | (std::uint32_t(header[3]) << 24);
  // A size of 0 reads nothing and decodes an empty buffer.
  codec::Bytes bytes(size);
  if (!receiveAll(socket, reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  try {
    return codec::decodeMessage(bytes.data(), bytes.size());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace quillet::test
