// The HTTP client on Linux and the other POSIX systems: libcurl, which speaks http:// and
// https:// with the system's certificates. Each request has a handle of its own, so any
// thread may make one; no signal is used for the timeouts.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "os/os.h"

namespace arcwing {
namespace {

struct Exchange {
    HttpResponse response;
    bool cut = false;
};

// Keeps what fits under kHttpBodyLimit and drops the rest. With 1,048,000 bytes held, room is 576,
// so a block of 1000 adds only its first 576.
std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    std::string& body = exchange.response.body;
    const std::size_t room = kHttpBodyLimit - std::min(body.size(), kHttpBodyLimit);
    body.append(data, std::min(bytes, room));
    exchange.cut = exchange.cut || bytes > room;
    // Reports the whole block as taken even when part was dropped: libcurl treats any other count
    // as a write error and would fail the request.
    return bytes;
}

// Called by libcurl with one header line at a time, not null-terminated and with its line end. The
// status line comes through here too. If the header is repeated, the last value stays.
std::size_t takeHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    std::string line(data, bytes);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        // Header names are case-insensitive, so the name is compared in lower case.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "retry-after") {
            std::string value = line.substr(colon + 1);
            const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
            // Trims both ends, the line end included: " 120\r\n" becomes "120".
            value.erase(value.begin(), std::find_if_not(value.begin(), value.end(), space));
            while (!value.empty() && space(static_cast<unsigned char>(value.back()))) {
                value.pop_back();
            }
            exchange.response.retryAfter = value;
        }
    }
    return bytes;
}

}  // namespace

// Blocks the calling thread until the exchange ends. Any method other than POST goes out as a GET
// without the body. Redirects are not followed, so a 302 comes back as status 302.
HttpResponse httpRequest(const HttpRequest& request) {
    static std::once_flag started;
    // Global setup must run once before any handle is made; call_once makes other threads wait
    // until it has finished.
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Exchange exchange;
    // rfind from position 0 tests only the start of the text, and the case must match. Nothing has
    // been allocated yet, so returning here leaks nothing.
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
        exchange.response.problem = "not an http:// or https:// address: " + request.url;
        return exchange.response;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        exchange.response.problem = "the HTTP client cannot start";
        return exchange.response;
    }
    char error[CURL_ERROR_SIZE] = "";
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
        // libcurl copies the string, so the temporary may go, and returns the list's head, which
        // has to be stored again.
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    if (request.method == "POST") {
        headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
        // No "Expect: 100-continue" pause before the body.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The body is not copied, so request.body must stay unchanged until the transfer is over.
        // Its size is given separately, which lets it hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#endif
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connectSeconds));
    // Covers the whole exchange, connecting included. To libcurl 0 means no limit, so callers
    // should keep it positive.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, takeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Arcwing");
    const CURLcode result = curl_easy_perform(curl);
    // This only means that an answer arrived whole: a 404 or 500 also lands here, with its status
    // and body.
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        exchange.response.status = static_cast<int>(status);
    } else {
        exchange.response.status = 0;
        // A transfer that broke off may have left part of a body, which must not pass for an
        // answer.
        exchange.response.body.clear();
        // The buffer has the more detailed text, but libcurl does not fill it for every error; it
        // was set empty above so that this test works.
        exchange.response.problem = error[0] != '\0' ? error : curl_easy_strerror(result);
    }
    // The handle only points to the list, so it is freed after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return exchange.response;
}

}  // namespace arcwing
