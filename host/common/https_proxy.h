// Choosing the HTTPS proxy from a proxy list.
//
// Proxy resolvers answer with a list such as "10.0.0.1:8080" or
// "http=10.0.0.1:8080;https=10.0.0.2:8443". The cloud kit's transport takes one
// proxy from HTTPS_PROXY, so the host reduces the list to that one entry.
#pragma once

#include <string>

namespace quillet::host {

// The proxy for HTTPS in list: the rest of the first token that begins with
// "https=" (lower case; may be empty), else the first token without "=",
// else empty. Tokens are separated by runs of spaces, semicolons and tabs.
// A null list gives an empty result. Nothing is trimmed or added.
std::wstring parseHttpsProxy(const wchar_t* list);
std::string parseHttpsProxy(const char* list);

}  // namespace quillet::host
